// Exports of the engine's layout pieces and scrolling and text controls: layout groups, elements
// and fitters with the rebuild calls, ScrollRect, Scrollbar and InputField (the Slider's listener
// sits with the Slider in lua_bindings_engine.cpp). Events take a (table, function) pair like the managers' callbacks and answer an id
// for removing the listener; enums are numbers under the class (ScrollRect.MovementType.Clamped).
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaClass.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaEnumNest.h"
#include "framework/scripting/UiEventListener.h"
#include "framework/scripting/LuaStaticMembers.h"

namespace bv {

// Builds the Lua bindings for layout, scrolling and text input, once, into a static set that lasts
// for the whole run. The enum traits give each enum a flat global name and the names of its
// values, and the add functions describe the classes and their members. EngineControlLuaBindings
// puts these together: enums first, then classes, then installers that place enums under their
// classes. The set with Behaviour and Selectable must be built before it, because the classes here
// name those as bases. Listeners go through ListenFromScript, which hooks a script function to a
// control's own event.
template <>
struct LuaEnumTraits<ScrollRect::MovementType> {
    // The same string is passed as the global name to Nest in EngineControlLuaBindings. Nothing
    // ties the two at compile time, so renaming one means renaming the other by hand.
    static constexpr const char* name = "ScrollRectMovementType";
    // Each script name is paired with its enumerator rather than with a bare number, so reordering
    // the enum keeps the names right. A new enumerator has to be added here by hand; leaving it
    // out still compiles.
    static constexpr std::pair<const char*, ScrollRect::MovementType> values[] = {
        {"Unrestricted", ScrollRect::MovementType::Unrestricted},
        {"Elastic", ScrollRect::MovementType::Elastic},
        {"Clamped", ScrollRect::MovementType::Clamped}};
};
// The flat name carries no class prefix, unlike that of MovementType. The Nest call therefore
// passes the word ScrollbarVisibility twice, once as the name under ScrollRect and once as the
// global.
template <>
struct LuaEnumTraits<ScrollRect::ScrollbarVisibility> {
    static constexpr const char* name = "ScrollbarVisibility";
    static constexpr std::pair<const char*, ScrollRect::ScrollbarVisibility> values[] = {
        {"Permanent", ScrollRect::ScrollbarVisibility::Permanent},
        {"AutoHide", ScrollRect::ScrollbarVisibility::AutoHide}};
};
template <>
struct LuaEnumTraits<Scrollbar::Direction> {
    static constexpr const char* name = "ScrollbarDirection";
    static constexpr std::pair<const char*, Scrollbar::Direction> values[] = {
        {"LeftToRight", Scrollbar::Direction::LeftToRight},
        {"RightToLeft", Scrollbar::Direction::RightToLeft},
        {"BottomToTop", Scrollbar::Direction::BottomToTop},
        {"TopToBottom", Scrollbar::Direction::TopToBottom}};
};
// Names what the contentType property of InputField accepts. The flat name is prefixed with the
// class, while scripts reach the values by the shorter InputField.ContentType.
template <>
struct LuaEnumTraits<InputField::ContentType> {
    static constexpr const char* name = "InputFieldContentType";
    static constexpr std::pair<const char*, InputField::ContentType> values[] = {
        {"Standard", InputField::ContentType::Standard},
        {"IntegerNumber", InputField::ContentType::IntegerNumber},
        {"DecimalNumber", InputField::ContentType::DecimalNumber},
        {"Alphanumeric", InputField::ContentType::Alphanumeric},
        {"Name", InputField::ContentType::Name},
        {"EmailAddress", InputField::ContentType::EmailAddress},
        {"Password", InputField::ContentType::Password},
        {"Pin", InputField::ContentType::Pin}};
};
// multiLine is exported without a setter, so lineType is the property through which a script
// switches between one line and several.
template <>
struct LuaEnumTraits<InputField::LineType> {
    static constexpr const char* name = "InputFieldLineType";
    static constexpr std::pair<const char*, InputField::LineType> values[] = {
        {"SingleLine", InputField::LineType::SingleLine},
        {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
        {"MultiLineNewline", InputField::LineType::MultiLineNewline}};
};
// UpperLeft, UpperRight, LowerLeft and LowerRight also occur in TextAnchor, but the two are
// separate enums. A number taken from one must not be used for the other, even where the names
// agree.
template <>
struct LuaEnumTraits<GridLayoutGroup::Corner> {
    static constexpr const char* name = "GridLayoutCorner";
    static constexpr std::pair<const char*, GridLayoutGroup::Corner> values[] = {
        {"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
        {"UpperRight", GridLayoutGroup::Corner::UpperRight},
        {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
        {"LowerRight", GridLayoutGroup::Corner::LowerRight}};
};
template <>
struct LuaEnumTraits<GridLayoutGroup::Axis> {
    static constexpr const char* name = "GridLayoutAxis";
    static constexpr std::pair<const char*, GridLayoutGroup::Axis> values[] = {
        {"Horizontal", GridLayoutGroup::Axis::Horizontal}, {"Vertical", GridLayoutGroup::Axis::Vertical}};
};
// This carries just the kind of constraint; the number of columns or rows is a property of its
// own, constraintCount, so a script fixing the columns at 4 sets both.
template <>
struct LuaEnumTraits<GridLayoutGroup::Constraint> {
    static constexpr const char* name = "GridLayoutConstraint";
    static constexpr std::pair<const char*, GridLayoutGroup::Constraint> values[] = {
        {"Flexible", GridLayoutGroup::Constraint::Flexible},
        {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
        {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}};
};
// One enum serves both axes: horizontalFit and verticalFit each hold a value of it, so a fitter
// can leave its width Unconstrained while its height follows PreferredSize.
template <>
struct LuaEnumTraits<ContentSizeFitter::FitMode> {
    static constexpr const char* name = "ContentSizeFitMode";
    static constexpr std::pair<const char*, ContentSizeFitter::FitMode> values[] = {
        {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
        {"MinSize", ContentSizeFitter::FitMode::MinSize},
        {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
};
// This enum belongs to no class, so it stays a plain global and has no Nest call. It is used for
// childAlignment here, while Text in lua_bindings_engine.cpp takes the same enum as a checked
// integer from 0 to 8. The nine entries run row by row, as those integers do.
template <>
struct LuaEnumTraits<TextAnchor> {
    static constexpr const char* name = "TextAnchor";
    static constexpr std::pair<const char*, TextAnchor> values[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
};

}  // namespace bv

namespace bv::fw {

namespace {

// Forwards to NestEnum under a shorter name. The arguments are the class, the name under that
// class and the flat global, as in ScrollRect, MovementType, ScrollRectMovementType. All three are
// plain strings, so a swapped pair compiles without complaint.
LuaInstallerDef Nest(const char* cls, const char* name, const char* global) { return NestEnum(cls, name, global); }

// Packs the four edges into one vector for scripts: x is left, y right, z top and w bottom.
// SetPadding unpacks in the same order, so the two must change together. The result is a value,
// not a view of the group: a script changes one edge by reading the padding, editing it and
// assigning the whole vector back.
Vector4 PaddingOf(const LayoutGroup& g) {
    const RectOffset& p = g.padding();
    return {float(p.left), float(p.right), float(p.top), float(p.bottom)};
}

// The inverse of PaddingOf, used as the setter of the padding property. Fractions are cut towards
// zero, not rounded: (4.9, 4, 10.5, -0.5) becomes left 4, right 4, top 10, bottom 0, and that is
// what the script reads back.
template <class G>
void SetPadding(G& g, Vector4 v) {
    // The casts have to be written out, because a braced list refuses to narrow a float to an
    // integer.
    g.setPadding({int(v.x), int(v.y), int(v.z), int(v.w)});
}

// Declares each base ahead of the classes built on it: LayoutGroup, then
// HorizontalOrVerticalLayoutGroup, then the row and column groups. LayoutElement, LayoutGroup and
// ContentSizeFitter rest on Behaviour, which comes from EngineTypeLuaBindings.
void addLayout(LuaBindingSet& s) {
    s.addClass<LayoutElement>("LayoutElement")
        .base<Behaviour>()
        .doc("The sizes a UI object asks of its layout group (negative: no say), or out of the layout.")
        .property<&LayoutElement::ignoreLayout, &LayoutElement::setIgnoreLayout>("ignoreLayout")
        .property<&LayoutElement::minWidth, &LayoutElement::setMinWidth>("minWidth")
        .property<&LayoutElement::minHeight, &LayoutElement::setMinHeight>("minHeight")
        .property<&LayoutElement::preferredWidth, &LayoutElement::setPreferredWidth>("preferredWidth")
        .property<&LayoutElement::preferredHeight, &LayoutElement::setPreferredHeight>("preferredHeight")
        .property<&LayoutElement::flexibleWidth, &LayoutElement::setFlexibleWidth>("flexibleWidth")
        .property<&LayoutElement::flexibleHeight, &LayoutElement::setFlexibleHeight>("flexibleHeight")
        .property<&LayoutElement::layoutPriority, &LayoutElement::setLayoutPriority>("layoutPriority");
    // The six min, preferred and flexible sizes have a getter and no setter, so for scripts they
    // are results to read. On LayoutElement the properties of the same names are writable. Padding
    // goes through the two helpers above, since RectOffset itself is not handed to scripts.
    s.addClass<LayoutGroup>("LayoutGroup")
        .base<Behaviour>()
        .doc("Places and sizes the children of its object; padding is (left, right, top, bottom).")
        .property<&PaddingOf, &SetPadding<LayoutGroup>>("padding")
        .property<&LayoutGroup::childAlignment, &LayoutGroup::setChildAlignment>("childAlignment")
        .property<&LayoutGroup::minWidth>("minWidth")
        .property<&LayoutGroup::preferredWidth>("preferredWidth")
        .property<&LayoutGroup::flexibleWidth>("flexibleWidth")
        .property<&LayoutGroup::minHeight>("minHeight")
        .property<&LayoutGroup::preferredHeight>("preferredHeight")
        .property<&LayoutGroup::flexibleHeight>("flexibleHeight");
    using HV = HorizontalOrVerticalLayoutGroup;
    // Holds what rows and columns share, so the two concrete groups below add no members of their
    // own. A property added here appears on both.
    s.addClass<HV>("HorizontalOrVerticalLayoutGroup")
        .base<LayoutGroup>()
        .property<&HV::spacing, &HV::setSpacing>("spacing")
        .property<&HV::childForceExpandWidth, &HV::setChildForceExpandWidth>("childForceExpandWidth")
        .property<&HV::childForceExpandHeight, &HV::setChildForceExpandHeight>("childForceExpandHeight")
        .property<&HV::childControlWidth, &HV::setChildControlWidth>("childControlWidth")
        .property<&HV::childControlHeight, &HV::setChildControlHeight>("childControlHeight")
        .property<&HV::reverseArrangement, &HV::setReverseArrangement>("reverseArrangement");
    s.addClass<HorizontalLayoutGroup>("HorizontalLayoutGroup").base<HV>().doc("Children in a row.");
    s.addClass<VerticalLayoutGroup>("VerticalLayoutGroup").base<HV>().doc("Children in a column.");
    using G = GridLayoutGroup;
    // Derives from LayoutGroup directly, not from the row and column base, so it has to declare
    // its own spacing and has none of the childControl or childForceExpand switches.
    s.addClass<G>("GridLayoutGroup")
        .base<LayoutGroup>()
        .doc("Children in equal cells, from startCorner along startAxis.")
        .property<&G::cellSize, &G::setCellSize>("cellSize")
        .property<&G::spacing, &G::setSpacing>("spacing")
        .property<&G::startCorner, &G::setStartCorner>("startCorner")
        .property<&G::startAxis, &G::setStartAxis>("startAxis")
        .property<&G::constraint, &G::setConstraint>("constraint")
        .property<&G::constraintCount, &G::setConstraintCount>("constraintCount");
    s.addClass<ContentSizeFitter>("ContentSizeFitter")
        .base<Behaviour>()
        .doc("Sizes its own rectangle to the min or preferred size of its object, per axis.")
        .property<&ContentSizeFitter::horizontalFit, &ContentSizeFitter::setHorizontalFit>("horizontalFit")
        .property<&ContentSizeFitter::verticalFit, &ContentSizeFitter::setVerticalFit>("verticalFit");
    // These members are called on the class, not on an instance. The lambdas fix the script
    // signature at one RectTransform and drop any result, so scripts do not depend on the exact
    // form of the C++ functions.
    KeepStaticMembers(s.addClass<LayoutRebuilder>("LayoutRebuilder"))
        .doc("The layout pass: marked trees are laid out once per frame before drawing.")
        .function<[](RectTransform* rect) { LayoutRebuilder::MarkLayoutForRebuild(rect); }>("MarkLayoutForRebuild",
                                                                                            {"rect"})
        .function<[](RectTransform* rect) { LayoutRebuilder::ForceRebuildLayoutImmediate(rect); }>(
            "ForceRebuildLayoutImmediate", {"rect"});
    // These are bound by address, which works while each name stands for one function. An overload
    // would make the address ambiguous, and default arguments are lost through a function pointer;
    // either case calls for a lambda, as elsewhere in these bindings.
    KeepStaticMembers(s.addClass<LayoutUtility>("LayoutUtility"))
        .function<&LayoutUtility::GetMinSize>("GetMinSize", {"rect", "axis"})
        .function<&LayoutUtility::GetPreferredSize>("GetPreferredSize", {"rect", "axis"})
        .function<&LayoutUtility::GetFlexibleSize>("GetFlexibleSize", {"rect", "axis"});
}

// Scrollbar is declared ahead of ScrollRect, whose horizontalScrollbar and verticalScrollbar
// properties refer to it.
void addScrolling(LuaBindingSet& s) {
    // The scrollbar is a Selectable, so it also has interactable, colors and navigation from that
    // class. ScrollRect below is a plain Behaviour and has none of these.
    s.addClass<Scrollbar>("Scrollbar")
        .base<Selectable>()
        .doc("A handle on a track: value 0..1, size 0..1, numberOfSteps > 1 snaps.")
        .property<&Scrollbar::handleRect, &Scrollbar::setHandleRect>("handleRect")
        .property<&Scrollbar::direction, &Scrollbar::setDirection>("direction")
        .property<&Scrollbar::value, &Scrollbar::setValue>("value")
        .property<&Scrollbar::size, &Scrollbar::setSize>("size")
        .property<&Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps>("numberOfSteps")
        .method<&Scrollbar::SetValueWithoutNotify>("SetValueWithoutNotify", {"value"})
        .method<[](Scrollbar& b, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // Both arguments are optional in the signature and are passed on as they came, so it
            // is ListenFromScript that deals with a missing one. The id belongs to this
            // scrollbar's event: removal looks in the event of the control it is called on, so a
            // script must keep the id together with its control.
            return ListenFromScript(b.onValueChanged(), self, func);
        }>("AddValueChangedListener", {"self", "func"})
        .memberDoc("func(self, value) on every change; returns the id for RemoveValueChangedListener.")
        .method<[](Scrollbar& b, int id) { return b.onValueChanged().RemoveListener(id); }>("RemoveValueChangedListener",
                                                                                          {"id"});
    // The position can be set for both axes at once through normalizedPosition or for one axis
    // through the horizontal and vertical variants. isDragging has no setter, and motion is
    // controlled through velocity or StopMovement.
    s.addClass<ScrollRect>("ScrollRect")
        .base<Behaviour>()
        .doc("A viewport onto content the player drags and scrolls; normalizedPosition (0,0) is bottom-left.")
        .property<&ScrollRect::content, &ScrollRect::setContent>("content")
        .property<&ScrollRect::viewport, &ScrollRect::setViewport>("viewport")
        .property<&ScrollRect::horizontal, &ScrollRect::setHorizontal>("horizontal")
        .property<&ScrollRect::vertical, &ScrollRect::setVertical>("vertical")
        .property<&ScrollRect::movementType, &ScrollRect::setMovementType>("movementType")
        .property<&ScrollRect::elasticity, &ScrollRect::setElasticity>("elasticity")
        .property<&ScrollRect::inertia, &ScrollRect::setInertia>("inertia")
        .property<&ScrollRect::decelerationRate, &ScrollRect::setDecelerationRate>("decelerationRate")
        .property<&ScrollRect::scrollSensitivity, &ScrollRect::setScrollSensitivity>("scrollSensitivity")
        .property<&ScrollRect::horizontalScrollbar, &ScrollRect::setHorizontalScrollbar>("horizontalScrollbar")
        .property<&ScrollRect::verticalScrollbar, &ScrollRect::setVerticalScrollbar>("verticalScrollbar")
        .property<&ScrollRect::horizontalScrollbarVisibility, &ScrollRect::setHorizontalScrollbarVisibility>(
            "horizontalScrollbarVisibility")
        .property<&ScrollRect::verticalScrollbarVisibility, &ScrollRect::setVerticalScrollbarVisibility>(
            "verticalScrollbarVisibility")
        .property<&ScrollRect::velocity, &ScrollRect::setVelocity>("velocity")
        .property<&ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition>("normalizedPosition")
        .property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::setHorizontalNormalizedPosition>(
            "horizontalNormalizedPosition")
        .property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::setVerticalNormalizedPosition>(
            "verticalNormalizedPosition")
        .property<&ScrollRect::isDragging>("isDragging")
        .method<&ScrollRect::StopMovement>("StopMovement")
        .method<[](ScrollRect& r, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // The same helper serves this event although its listeners receive a position for both
            // axes, not the single number a scrollbar sends. A handler shared between the two
            // controls has to allow for that.
            return ListenFromScript(r.onValueChanged(), self, func);
        }>("AddValueChangedListener", {"self", "func"})
        .memberDoc("func(self, normalizedPosition) when the content moved; returns the listener's id.")
        .method<[](ScrollRect& r, int id) { return r.onValueChanged().RemoveListener(id); }>(
            "RemoveValueChangedListener", {"id"});
}

// Three events are exported, each with its own pair of add and remove methods. The pairs must stay
// matched, because a remove method searches just the event it names.
void addInputField(LuaBindingSet& s) {
    using F = InputField;
    s.addClass<F>("InputField")
        .base<Selectable>()
        .doc("A text box the player types into; content types restrict and mask what is typed.")
        .property<&F::text, [](F& f, std::string v) { f.setText(v); }>("text")
        .method<[](F& f, const std::string& v) { f.SetTextWithoutNotify(v); }>("SetTextWithoutNotify", {"text"})
        .property<&F::textComponent, &F::setTextComponent>("textComponent")
        .property<&F::placeholder, &F::setPlaceholder>("placeholder")
        .property<&F::characterLimit, &F::setCharacterLimit>("characterLimit")
        .property<&F::contentType, &F::setContentType>("contentType")
        .property<&F::lineType, &F::setLineType>("lineType")
        .property<&F::multiLine>("multiLine")
        .property<&F::readOnly, &F::setReadOnly>("readOnly")
        .property<&F::isFocused>("isFocused")
        .property<&F::caretPosition, &F::setCaretPosition>("caretPosition")
        .property<&F::selectionAnchorPosition, &F::setSelectionAnchorPosition>("selectionAnchorPosition")
        .property<&F::selectionFocusPosition, &F::setSelectionFocusPosition>("selectionFocusPosition")
        .property<&F::caretBlinkRate, &F::setCaretBlinkRate>("caretBlinkRate")
        .property<&F::selectionColor, &F::setSelectionColor>("selectionColor")
        .property<&F::caretColor, &F::setCaretColor>("caretColor")
        .method<&F::ActivateInputField>("ActivateInputField")
        .method<&F::DeactivateInputField>("DeactivateInputField")
        .method<[](F& f, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // An id from here goes back through RemoveValueChangedListener. Given to
            // RemoveEndEditListener or RemoveSubmitListener, it would be looked up among another
            // event's listeners.
            return ListenFromScript(f.onValueChanged(), self, func);
        }>("AddValueChangedListener", {"self", "func"})
        .memberDoc("func(self, text) on every edit; returns the listener's id.")
        .method<[](F& f, int id) { return f.onValueChanged().RemoveListener(id); }>("RemoveValueChangedListener", {"id"})
        .method<[](F& f, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // Editing that ends by Escape or by losing focus is reported too, so a script that
            // wants text the player has confirmed should listen for submit instead.
            return ListenFromScript(f.onEndEdit(), self, func);
        }>("AddEndEditListener", {"self", "func"})
        .memberDoc("func(self, text) once editing ends (Return, Escape, focus lost).")
        .method<[](F& f, int id) { return f.onEndEdit().RemoveListener(id); }>("RemoveEndEditListener", {"id"})
        .method<[](F& f, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // Return can both submit the text and end the editing, so a script that registers one
            // function for both events must be ready for it to run twice.
            return ListenFromScript(f.onSubmit(), self, func);
        }>("AddSubmitListener", {"self", "func"})
        .memberDoc("func(self, text) when Return submits the text.")
        .method<[](F& f, int id) { return f.onSubmit().RemoveListener(id); }>("RemoveSubmitListener", {"id"});
}

}  // namespace

// Returns the same set on each call, built on the first. The caller gets a reference to static
// storage and must not free it.
const LuaBindingSet& EngineControlLuaBindings() {
    // The lambda is run on the spot, so the set can be filled step by step and still be const
    // afterwards. C++ runs this initialiser once even when threads race for it. Nothing called
    // inside may come back to this function, since re-entering a static's initialisation is
    // undefined.
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        EngineTypeLuaBindings();
        // The call above is made for its effect alone and its result is ignored. It builds
        // EngineLuaBindings in turn, so the whole chain of base classes is ready before the first
        // class is added here.
        LuaBindingSet s;
        s.addEnum<TextAnchor>("Where text or children sit in a rectangle.");
        // The enums go in ahead of the classes whose properties use them. Each needs its
        // LuaEnumTraits specialisation, which supplies the name and values; the text given here is
        // just the description.
        s.addEnum<ScrollRect::MovementType>("How content may leave its viewport (ScrollRect.MovementType).");
        s.addEnum<ScrollRect::ScrollbarVisibility>("Whether a linked scrollbar hides while all fits.");
        s.addEnum<Scrollbar::Direction>("The way a scrollbar's value grows (Scrollbar.Direction).");
        s.addEnum<InputField::ContentType>("What an input field takes (InputField.ContentType).");
        s.addEnum<InputField::LineType>("One line or several (InputField.LineType).");
        s.addEnum<GridLayoutGroup::Corner>("Where a grid starts (GridLayoutGroup.Corner).");
        s.addEnum<GridLayoutGroup::Axis>("Which way a grid fills first (GridLayoutGroup.Axis).");
        s.addEnum<GridLayoutGroup::Constraint>("Free, or fixed columns or rows (GridLayoutGroup.Constraint).");
        s.addEnum<ContentSizeFitter::FitMode>("What a fitter sizes to (ContentSizeFitter.FitMode).");
        // None of these three functions takes a base class from another of them, so a new control
        // can have a function of its own beside them.
        addLayout(s);
        addScrolling(s);
        addInputField(s);
        // The installers come last because each names a class and an enum added above. The first
        // argument must match the string given to addClass and the third the name in the traits;
        // here they place ScrollRectMovementType at ScrollRect.MovementType.
        s.addInstaller(Nest("ScrollRect", "MovementType", "ScrollRectMovementType"));
        s.addInstaller(Nest("ScrollRect", "ScrollbarVisibility", "ScrollbarVisibility"));
        s.addInstaller(Nest("Scrollbar", "Direction", "ScrollbarDirection"));
        s.addInstaller(Nest("InputField", "ContentType", "InputFieldContentType"));
        s.addInstaller(Nest("InputField", "LineType", "InputFieldLineType"));
        // The flat names for the grid are not simply class plus enum: it is GridLayoutCorner, not
        // GridLayoutGroupCorner. That is why the global is passed in full and not composed from
        // the other two.
        s.addInstaller(Nest("GridLayoutGroup", "Corner", "GridLayoutCorner"));
        s.addInstaller(Nest("GridLayoutGroup", "Axis", "GridLayoutAxis"));
        s.addInstaller(Nest("GridLayoutGroup", "Constraint", "GridLayoutConstraint"));
        s.addInstaller(Nest("ContentSizeFitter", "FitMode", "ContentSizeFitMode"));
        return s;
    }();
    return set;
}

}  // namespace bv::fw
