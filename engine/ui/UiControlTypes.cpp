// Template types of the layout pieces and the scrolling and text controls. Enums by name, child
// references as paths from the component's object, as in UiComponentTypes.cpp.
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiComponentTypes.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace bv {

namespace {

// This alias and the ReadEnum below repeat those of UiComponentTypes.cpp. Both sit in unnamed
// namespaces, so the two sets do not clash at link time, but a change made in one does not reach
// the other.
template <class E>
using Names = std::initializer_list<std::pair<std::string_view, E>>;

// The enum type is deduced from both the table and the fallback, so passing a table that belongs
// to another enum fails to compile.
template <class E>
E ReadEnum(FieldReader& f, const std::string& field, Names<E> names, E fallback) {
    if (!f.has(field)) return fallback;
    std::string name = f.getString(field);
    std::string valid;
    for (auto& [n, v] : names) {
        if (n == name) return v;
        // Gathers the candidates for the error text while searching, so no second loop is needed
        // when nothing matches.
        valid += (valid.empty() ? "" : ", ") + std::string(n);
    }
    // Ends the function without a return and so depends on fail not coming back. For "startAxis":
    // "Diagonal" the text is: unknown value 'Diagonal' (one of: Horizontal, Vertical).
    f.fail(field, "unknown value '" + name + "' (one of: " + valid + ")");
}

template <class T>
void ReadPath(FieldReader& f, const std::string& field, ChildReference<T>& ref) {
    // An empty path is a real value that means the component's own object, hence the test for
    // presence. A missing field leaves the reference as it was.
    if (f.has(field)) ref.setPath(f.getString(field));
}

// Shared by the line layouts and the grid for "childAlignment". It has to be kept equal to the
// table of the same name in UiComponentTypes.cpp if both are to accept the same spellings.
const Names<TextAnchor> kAnchors{{"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
                                 {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
                                 {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                 {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
                                 {"LowerRight", TextAnchor::LowerRight}};
using Grid = GridLayoutGroup;
const Names<Grid::Corner> kCorners{{"UpperLeft", Grid::Corner::UpperLeft},
                                   {"UpperRight", Grid::Corner::UpperRight},
                                   {"LowerLeft", Grid::Corner::LowerLeft},
                                   {"LowerRight", Grid::Corner::LowerRight}};
const Names<Grid::Axis> kAxes{{"Horizontal", Grid::Axis::Horizontal}, {"Vertical", Grid::Axis::Vertical}};
const Names<Grid::Constraint> kConstraints{{"Flexible", Grid::Constraint::Flexible},
                                           {"FixedColumnCount", Grid::Constraint::FixedColumnCount},
                                           {"FixedRowCount", Grid::Constraint::FixedRowCount}};
using Fit = ContentSizeFitter::FitMode;
const Names<Fit> kFits{{"Unconstrained", Fit::Unconstrained}, {"MinSize", Fit::MinSize}, {"PreferredSize", Fit::PreferredSize}};
using Movement = ScrollRect::MovementType;
const Names<Movement> kMovements{
    {"Unrestricted", Movement::Unrestricted}, {"Elastic", Movement::Elastic}, {"Clamped", Movement::Clamped}};
using Visibility = ScrollRect::ScrollbarVisibility;
// One table serves both scrollbars of a ScrollRect, which have a visibility setting each.
const Names<Visibility> kVisibilities{{"Permanent", Visibility::Permanent}, {"AutoHide", Visibility::AutoHide}};
const Names<Scrollbar::Direction> kBarDirections{{"LeftToRight", Scrollbar::Direction::LeftToRight},
                                                 {"RightToLeft", Scrollbar::Direction::RightToLeft},
                                                 {"BottomToTop", Scrollbar::Direction::BottomToTop},
                                                 {"TopToBottom", Scrollbar::Direction::TopToBottom}};
using Content = InputField::ContentType;
// The strings are what a template writes for "contentType". A value without a row can still be set
// by code and copied, but not read from JSON.
const Names<Content> kContentTypes{{"Standard", Content::Standard},           {"IntegerNumber", Content::IntegerNumber},
                                   {"DecimalNumber", Content::DecimalNumber}, {"Alphanumeric", Content::Alphanumeric},
                                   {"Name", Content::Name},                   {"EmailAddress", Content::EmailAddress},
                                   {"Password", Content::Password},           {"Pin", Content::Pin}};
using Line = InputField::LineType;
const Names<Line> kLineTypes{
    {"SingleLine", Line::SingleLine}, {"MultiLineSubmit", Line::MultiLineSubmit}, {"MultiLineNewline", Line::MultiLineNewline}};

// [left, right, top, bottom]
RectOffset ReadPadding(FieldReader& f, RectOffset fallback) {
    // The reader has no integer quadruple, so the offsets pass through a Vector4. A float holds
    // whole numbers exactly up to 16777216, so an ordinary fallback survives the round trip
    // unchanged.
    Vector4 v = f.getVector4("padding", {float(fallback.left), float(fallback.right), float(fallback.top),
                                         float(fallback.bottom)});
    // The conversion cuts the fraction off toward zero: 4.7 becomes 4 and -1.5 becomes -1. The
    // order has to match the packing above: left, right, top, bottom, which is not the clockwise
    // order used in CSS.
    return {int(v.x), int(v.y), int(v.z), int(v.w)};
}

// Sizes are handed over as written, with no check on sign or on minimum against preferred, so a
// rule of that kind has to live in LayoutElement itself.
void RegisterLayoutElement(ComponentRegistry& r) {
    r.Register<LayoutElement>(
        "LayoutElement",
        [](LayoutElement& e, FieldReader& f) {
            e.setIgnoreLayout(f.getBool("ignoreLayout", e.ignoreLayout()));
            e.setMinWidth(f.getFloat("minWidth", e.minWidth()));
            e.setMinHeight(f.getFloat("minHeight", e.minHeight()));
            e.setPreferredWidth(f.getFloat("preferredWidth", e.preferredWidth()));
            e.setPreferredHeight(f.getFloat("preferredHeight", e.preferredHeight()));
            e.setFlexibleWidth(f.getFloat("flexibleWidth", e.flexibleWidth()));
            e.setFlexibleHeight(f.getFloat("flexibleHeight", e.flexibleHeight()));
            e.setLayoutPriority(f.getInt("layoutPriority", e.layoutPriority()));
        },
        [](LayoutElement& d, const LayoutElement& s) {
            d.setIgnoreLayout(s.ignoreLayout());
            d.setMinWidth(s.minWidth());
            d.setMinHeight(s.minHeight());
            d.setPreferredWidth(s.preferredWidth());
            d.setPreferredHeight(s.preferredHeight());
            d.setFlexibleWidth(s.flexibleWidth());
            d.setFlexibleHeight(s.flexibleHeight());
            d.setLayoutPriority(s.layoutPriority());
        });
}

// One body for the horizontal and vertical groups, which offer the same property names. The
// lambdas capture nothing and work purely on their arguments, so the type parameter and the name
// are all that differ. A property that just one of the two has cannot be added here.
template <class G>
void RegisterLine(ComponentRegistry& r, const char* name) {
    r.Register<G>(
        name,
        [](G& g, FieldReader& f) {
            g.setPadding(ReadPadding(f, g.padding()));
            g.setChildAlignment(ReadEnum(f, "childAlignment", kAnchors, g.childAlignment()));
            // A line has one gap size, a float. The grid below reads "spacing" as two numbers, one
            // of the reasons it has a registration of its own.
            g.setSpacing(f.getFloat("spacing", g.spacing()));
            g.setChildForceExpandWidth(f.getBool("childForceExpandWidth", g.childForceExpandWidth()));
            g.setChildForceExpandHeight(f.getBool("childForceExpandHeight", g.childForceExpandHeight()));
            g.setChildControlWidth(f.getBool("childControlWidth", g.childControlWidth()));
            g.setChildControlHeight(f.getBool("childControlHeight", g.childControlHeight()));
            g.setReverseArrangement(f.getBool("reverseArrangement", g.reverseArrangement()));
        },
        [](G& d, const G& s) {
            d.setPadding(s.padding());
            d.setChildAlignment(s.childAlignment());
            d.setSpacing(s.spacing());
            d.setChildForceExpandWidth(s.childForceExpandWidth());
            d.setChildForceExpandHeight(s.childForceExpandHeight());
            d.setChildControlWidth(s.childControlWidth());
            d.setChildControlHeight(s.childControlHeight());
            d.setReverseArrangement(s.reverseArrangement());
        });
}

// Shares padding and child alignment with the line layouts, and adds cell size, start corner,
// start axis and the constraint.
void RegisterGrid(ComponentRegistry& r) {
    r.Register<Grid>(
        "GridLayoutGroup",
        [](Grid& g, FieldReader& f) {
            g.setPadding(ReadPadding(f, g.padding()));
            g.setChildAlignment(ReadEnum(f, "childAlignment", kAnchors, g.childAlignment()));
            g.setCellSize(f.getVector2("cellSize", g.cellSize()));
            g.setSpacing(f.getVector2("spacing", g.spacing()));
            g.setStartCorner(ReadEnum(f, "startCorner", kCorners, g.startCorner()));
            g.setStartAxis(ReadEnum(f, "startAxis", kAxes, g.startAxis()));
            g.setConstraint(ReadEnum(f, "constraint", kConstraints, g.constraint()));
            // The count is taken only when given, so the literal 2 is not written over the grid's
            // present count if the field is missing.
            if (f.has("constraintCount")) {
                int n = f.getInt("constraintCount", 2);
                // Zero or a negative number of columns or rows is refused: 1 passes, 0 fails. The
                // check applies whatever the constraint is, so a bad count is reported even with
                // "Flexible".
                if (n < 1) f.fail("constraintCount", "must be at least 1");
                g.setConstraintCount(n);
            }
        },
        [](Grid& d, const Grid& s) {
            d.setPadding(s.padding());
            d.setChildAlignment(s.childAlignment());
            d.setCellSize(s.cellSize());
            d.setSpacing(s.spacing());
            d.setStartCorner(s.startCorner());
            d.setStartAxis(s.startAxis());
            d.setConstraint(s.constraint());
            // Copied even when the constraint is "Flexible", so the number is there if the copy is
            // later switched to a fixed count.
            d.setConstraintCount(s.constraintCount());
        });
}

// The two axes are independent and use the same table, so one may be "PreferredSize" while the
// other stays "Unconstrained".
void RegisterFitter(ComponentRegistry& r) {
    r.Register<ContentSizeFitter>(
        "ContentSizeFitter",
        [](ContentSizeFitter& c, FieldReader& f) {
            c.setHorizontalFit(ReadEnum(f, "horizontalFit", kFits, c.horizontalFit()));
            c.setVerticalFit(ReadEnum(f, "verticalFit", kFits, c.verticalFit()));
        },
        [](ContentSizeFitter& d, const ContentSizeFitter& s) {
            d.setHorizontalFit(s.horizontalFit());
            d.setVerticalFit(s.verticalFit());
        });
}

// Registers the scroll area and the bar together. They are linked by child paths in the
// ScrollRect; the bar's own fields hold nothing that points back.
void RegisterScroll(ComponentRegistry& r) {
    r.Register<ScrollRect>(
        "ScrollRect",
        [](ScrollRect& s, FieldReader& f) {
            // The four parts are recorded as paths, not looked up at this point, so the reader
            // itself does not need the child objects. Parts missing from the template are left as
            // they are.
            ReadPath(f, "content", s.contentReference());
            ReadPath(f, "viewport", s.viewportReference());
            ReadPath(f, "horizontalScrollbar", s.horizontalScrollbarReference());
            ReadPath(f, "verticalScrollbar", s.verticalScrollbarReference());
            s.setHorizontal(f.getBool("horizontal", s.horizontal()));
            s.setVertical(f.getBool("vertical", s.vertical()));
            s.setMovementType(ReadEnum(f, "movementType", kMovements, s.movementType()));
            s.setElasticity(f.getFloat("elasticity", s.elasticity()));
            s.setInertia(f.getBool("inertia", s.inertia()));
            s.setDecelerationRate(f.getFloat("decelerationRate", s.decelerationRate()));
            s.setScrollSensitivity(f.getFloat("scrollSensitivity", s.scrollSensitivity()));
            s.setHorizontalScrollbarVisibility(
                ReadEnum(f, "horizontalScrollbarVisibility", kVisibilities, s.horizontalScrollbarVisibility()));
            s.setVerticalScrollbarVisibility(
                ReadEnum(f, "verticalScrollbarVisibility", kVisibilities, s.verticalScrollbarVisibility()));
        },
        [](ScrollRect& d, const ScrollRect& s) {
            // The source component goes along because a child reference is resolved relative to
            // its owner. Passing d here would make the source's reference be read from the wrong
            // object.
            d.contentReference().copyFrom(s.contentReference(), &s);
            d.viewportReference().copyFrom(s.viewportReference(), &s);
            d.horizontalScrollbarReference().copyFrom(s.horizontalScrollbarReference(), &s);
            d.verticalScrollbarReference().copyFrom(s.verticalScrollbarReference(), &s);
            d.setHorizontal(s.horizontal());
            d.setVertical(s.vertical());
            d.setMovementType(s.movementType());
            d.setElasticity(s.elasticity());
            d.setInertia(s.inertia());
            d.setDecelerationRate(s.decelerationRate());
            d.setScrollSensitivity(s.scrollSensitivity());
            d.setHorizontalScrollbarVisibility(s.horizontalScrollbarVisibility());
            d.setVerticalScrollbarVisibility(s.verticalScrollbarVisibility());
        });
    r.Register<Scrollbar>(
        "Scrollbar",
        [](Scrollbar& b, FieldReader& f) {
            // Interactable, colors, navigation and the like come from the shared helper; its
            // counterpart CopySelectableFields opens the copier.
            ReadSelectableFields(b, f);
            ReadPath(f, "handleRect", b.handleRectReference());
            b.setDirection(ReadEnum(f, "direction", kBarDirections, b.direction()));
            b.setNumberOfSteps(f.getInt("numberOfSteps", b.numberOfSteps()));
            b.setSize(f.getFloat("size", b.size()));
            // Last, so that the number of steps and the handle size are already those of the
            // template when the value arrives. The setter named WithoutNotify is used in the
            // copier too, in the same position.
            b.SetValueWithoutNotify(f.getFloat("value", b.value()));
        },
        [](Scrollbar& d, const Scrollbar& s) {
            CopySelectableFields(d, s);
            d.handleRectReference().copyFrom(s.handleRectReference(), &s);
            d.setDirection(s.direction());
            d.setNumberOfSteps(s.numberOfSteps());
            d.setSize(s.size());
            d.SetValueWithoutNotify(s.value());
        });
}

// The reader checks two fields itself, the character limit and the mask character. The copier
// repeats neither check and takes the source's values as they are.
void RegisterInputField(ComponentRegistry& r) {
    r.Register<InputField>(
        "InputField",
        [](InputField& i, FieldReader& f) {
            ReadSelectableFields(i, f);
            ReadPath(f, "textComponent", i.textComponentReference());
            ReadPath(f, "placeholder", i.placeholderReference());
            // Content type, line type and character limit are set in this order and before the
            // text. The copier follows the same sequence, so a loaded field and a copied one go
            // through the same steps.
            i.setContentType(ReadEnum(f, "contentType", kContentTypes, i.contentType()));
            i.setLineType(ReadEnum(f, "lineType", kLineTypes, i.lineType()));
            if (f.has("characterLimit")) {
                int n = f.getInt("characterLimit", 0);
                // Zero is valid and means no limit, so just negative numbers are turned away: 0
                // and 12 pass, -1 fails.
                if (n < 0) f.fail("characterLimit", "must be 0 (no limit) or more");
                i.setCharacterLimit(n);
            }
            if (f.has("asteriskChar")) {
                // The string is decoded first because its length in bytes says little about its
                // number of characters: a bullet takes three bytes in UTF-8 but decodes to one
                // code point.
                std::u32string c = TextGenerator::DecodeUtf8(f.getString("asteriskChar"));
                // Rejects an empty string (size 0) as well as longer ones, which also keeps c[0]
                // below within bounds. The count is in code points, so a letter followed by a
                // combining accent makes 2 and fails.
                if (c.size() != 1) f.fail("asteriskChar", "must be one character");
                i.setAsteriskChar(c[0]);
            }
            i.setReadOnly(f.getBool("readOnly", i.readOnly()));
            i.setCaretBlinkRate(f.getFloat("caretBlinkRate", i.caretBlinkRate()));
            i.setSelectionColor(f.getColor("selectionColor", i.selectionColor()));
            i.setCaretColor(f.getColor("caretColor", i.caretColor()));
            // Comes after the type, line and limit settings, so the text meets the rules of this
            // template and not those the field had before.
            i.SetTextWithoutNotify(f.getString("text", i.text()));
        },
        [](InputField& d, const InputField& s) {
            CopySelectableFields(d, s);
            d.textComponentReference().copyFrom(s.textComponentReference(), &s);
            d.placeholderReference().copyFrom(s.placeholderReference(), &s);
            d.setContentType(s.contentType());
            d.setLineType(s.lineType());
            d.setCharacterLimit(s.characterLimit());
            d.setAsteriskChar(s.asteriskChar());
            d.setReadOnly(s.readOnly());
            d.setCaretBlinkRate(s.caretBlinkRate());
            d.setSelectionColor(s.selectionColor());
            d.setCaretColor(s.caretColor());
            // Also last, for the same reason as in the reader: the other settings of the copy are
            // in place when the text arrives.
            d.SetTextWithoutNotify(s.text());
        });
}

}  // namespace

// Reached through RegisterUiComponents, which calls it after its own types. A new type in this
// file needs a line here, or templates cannot name it.
void RegisterUiControlComponents(ComponentRegistry& registry) {
    RegisterLayoutElement(registry);
    // The string has to be passed separately from the type, because RegisterLine cannot derive one
    // from the other. It is the name that templates write.
    RegisterLine<HorizontalLayoutGroup>(registry, "HorizontalLayoutGroup");
    RegisterLine<VerticalLayoutGroup>(registry, "VerticalLayoutGroup");
    RegisterGrid(registry);
    RegisterFitter(registry);
    RegisterScroll(registry);
    RegisterInputField(registry);
}

}  // namespace bv
