/*
 * Binds UI component types and the camera to the names that templates use, by handing the registry
 * two functions per type: one fills a component from a FieldReader, the other copies one component
 * onto another. Readers mostly pass the component's current value as the fallback, so a field left
 * out of the JSON keeps what the component already had. Shared parts sit in Read/Copy helper pairs
 * for graphics and selectables, which the type's own functions call first. A property has to
 * appear in both functions of its type, or copies lose it. Values that depend on others, such as a
 * fill origin or a slider value, are applied after them.
 */
#include "engine/ui/UiComponentTypes.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace bv {

namespace {

// Pairs the spelling used in JSON with its enum value. An initializer_list only points at its
// array, so passing a table by value is cheap; the array lives as long as the table it
// initialises, here the whole program, and the string_views point at literals.
template <class E>
using Names = std::initializer_list<std::pair<std::string_view, E>>;

// Enums are written by name; a wrong name fails with the valid ones listed.
template <class E>
E ReadEnum(FieldReader& f, const std::string& field, Names<E> names, E fallback) {
    // An absent field returns before any name is compared. Since callers pass the current value as
    // the fallback, the setter that follows then just writes back what was there.
    if (!f.has(field)) return fallback;
    std::string name = f.getString(field);
    std::string valid;
    for (auto& [n, v] : names) {
        // The comparison is exact, case included: "sliced" does not match "Sliced".
        if (n == name) return v;
        // Collects the names passed over so far, with a comma before each but the first. The list
        // is complete only when the loop ends without a match, which is the one case that uses it.
        valid += (valid.empty() ? "" : ", ") + std::string(n);
    }
    // Nothing is returned after this call, so the function relies on fail not coming back. For
    // "navigation": "Auto" the message reads: unknown value 'Auto' (one of: None, Horizontal,
    // Vertical, Automatic, Explicit).
    f.fail(field, "unknown value '" + name + "' (one of: " + valid + ")");
}

// The tables from here on are the accepted JSON spellings. A new enum value cannot be chosen from
// a template until it has a row here, and renaming a string breaks the templates that use it. Row
// order matters just for the error message.
const Names<RenderMode> kRenderModes{{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                     {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                     {"WorldSpace", RenderMode::WorldSpace}};
const Names<CanvasScaler::ScaleMode> kScaleModes{{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                                 {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                                                 {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}};
const Names<CanvasScaler::ScreenMatchMode> kMatchModes{
    {"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
    {"Expand", CanvasScaler::ScreenMatchMode::Expand},
    {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}};
const Names<CanvasScaler::Unit> kUnits{{"Centimeters", CanvasScaler::Unit::Centimeters},
                                       {"Millimeters", CanvasScaler::Unit::Millimeters},
                                       {"Inches", CanvasScaler::Unit::Inches},
                                       {"Points", CanvasScaler::Unit::Points},
                                       {"Picas", CanvasScaler::Unit::Picas}};
const Names<Image::Type> kImageTypes{{"Simple", Image::Type::Simple},
                                     {"Sliced", Image::Type::Sliced},
                                     {"Tiled", Image::Type::Tiled},
                                     {"Filled", Image::Type::Filled}};
// The method chosen from this table also decides which numbers "fillOrigin" accepts; see the check
// in the Image reader.
const Names<Image::FillMethod> kFillMethods{{"Horizontal", Image::FillMethod::Horizontal},
                                            {"Vertical", Image::FillMethod::Vertical},
                                            {"Radial90", Image::FillMethod::Radial90},
                                            {"Radial180", Image::FillMethod::Radial180},
                                            {"Radial360", Image::FillMethod::Radial360}};
const Names<TextAnchor> kAnchors{{"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
                                 {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
                                 {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                 {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
                                 {"LowerRight", TextAnchor::LowerRight}};
const Names<HorizontalWrapMode> kHorizontalWrap{{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
const Names<VerticalWrapMode> kVerticalWrap{{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
const Names<FontStyle> kFontStyles{{"Normal", FontStyle::Normal},
                                   {"Bold", FontStyle::Bold},
                                   {"Italic", FontStyle::Italic},
                                   {"BoldAndItalic", FontStyle::BoldAndItalic}};
const Names<Slider::Direction> kDirections{{"LeftToRight", Slider::Direction::LeftToRight},
                                           {"RightToLeft", Slider::Direction::RightToLeft},
                                           {"BottomToTop", Slider::Direction::BottomToTop},
                                           {"TopToBottom", Slider::Direction::TopToBottom}};
// Camera values sit in this file's tables too, so that RegisterCamera can use the same ReadEnum
// and its error text.
const Names<CameraClearFlags> kClearFlags{{"Skybox", CameraClearFlags::Skybox},
                                          {"SolidColor", CameraClearFlags::SolidColor},
                                          {"Depth", CameraClearFlags::Depth},
                                          {"Nothing", CameraClearFlags::Nothing}};

Rect ReadRect(FieldReader& f, const std::string& field, Rect fallback) {
    // A rectangle travels as four numbers in the order x, y, width, height, so the third and
    // fourth are sizes and not the far corner: [0.5, 0, 0.5, 1] starts at x 0.5 and is 0.5 wide.
    // The fallback is packed in the same order, so an absent field comes back unchanged.
    Vector4 v = f.getVector4(field, {fallback.x, fallback.y, fallback.width, fallback.height});
    return {v.x, v.y, v.z, v.w};
}

// A child path ("Fill Area/Fill"; "" is the component's own object).
template <class T>
void ReadChildPath(FieldReader& f, const std::string& field, ChildReference<T>& ref) {
    // Presence is tested with has and not by an empty string, because "" is a valid path. Without
    // the field the reference is left untouched, including one that was set directly.
    if (f.has(field)) ref.setPath(f.getString(field));
}

// The part shared by Image, RawImage and Text. Their readers call it before their own fields.
void ReadGraphic(Graphic& g, FieldReader& f) {
    g.setColor(f.getColor("color", g.color()));
    // A material replaces the present one only when the reader yields one; otherwise the graphic
    // keeps what it has. Color and raycastTarget get the same effect through their fallbacks.
    if (auto m = f.getAsset<Material>("material")) g.setMaterial(m);
    g.setRaycastTarget(f.getBool("raycastTarget", g.raycastTarget()));
}

// Counterpart of ReadGraphic for the three graphic types. The material is passed on without a test
// here, so the destination takes over whatever the source's getter returns.
void CopyGraphic(Graphic& d, const Graphic& s) {
    d.setColor(s.color());
    d.setMaterial(s.material());
    d.setRaycastTarget(s.raycastTarget());
}

// Canvas is the type whose reader and copier differ most: the sorting layer is read by name but
// copied by ID, the world camera is copied but has no JSON field, and two scale values are copied
// only from a root canvas.
void RegisterCanvas(ComponentRegistry& r) {
    r.Register<Canvas>(
        "Canvas",
        [](Canvas& c, FieldReader& f) {
            // The usual pattern of these readers: the getter's result is the fallback, so a
            // template may list just the fields it wants to change.
            c.setRenderMode(ReadEnum(f, "renderMode", kRenderModes, c.renderMode()));
            c.setSortingOrder(f.getInt("sortingOrder", c.sortingOrder()));
            c.setOverrideSorting(f.getBool("overrideSorting", c.overrideSorting()));
            // These three setters run only when the field is present, rather than writing the
            // getter's value back. The copier below shows why this matters for the two scales: on
            // a canvas that is not a root, their getters are not taken as the canvas's own
            // setting.
            if (f.has("sortingLayerName")) c.setSortingLayerName(f.getString("sortingLayerName"));
            if (f.has("scaleFactor")) c.setScaleFactor(f.getFloat("scaleFactor", 1));
            if (f.has("referencePixelsPerUnit")) c.setReferencePixelsPerUnit(f.getFloat("referencePixelsPerUnit", 100));
            c.setPlaneDistance(f.getFloat("planeDistance", c.planeDistance()));
        },
        [](Canvas& d, const Canvas& s) {
            d.setRenderMode(s.renderMode());
            d.setSortingOrder(s.sortingOrder());
            d.setOverrideSorting(s.overrideSorting());
            d.setSortingLayerID(s.sortingLayerID());
            // A canvas that is not a root passes on 1 and 100 in place of what its getters report.
            // With a scaleFactor() of 2, a root source gives the copy 2, and a nested source gives
            // it 1.
            d.setScaleFactor(s.isRootCanvas() ? s.scaleFactor() : 1.0f);
            d.setReferencePixelsPerUnit(s.isRootCanvas() ? s.referencePixelsPerUnit() : 100.0f);
            // The copy refers to the same camera as the source; the camera itself is not
            // duplicated.
            d.setWorldCamera(s.worldCamera());
            d.setPlaneDistance(s.planeDistance());
        });
}

// The scaler's settings are independent of the chosen mode here: a template may give fields for a
// mode that is not active, and they are still stored and copied.
void RegisterScaler(ComponentRegistry& r) {
    using S = CanvasScaler;
    r.Register<S>(
        "CanvasScaler",
        [](S& c, FieldReader& f) {
            c.setUiScaleMode(ReadEnum(f, "uiScaleMode", kScaleModes, c.uiScaleMode()));
            // Both fields are guarded by has, so the literals 1 and 100 are not written over the
            // scaler's present values when a template leaves the fields out.
            if (f.has("scaleFactor")) c.setScaleFactor(f.getFloat("scaleFactor", 1));
            if (f.has("referencePixelsPerUnit")) c.setReferencePixelsPerUnit(f.getFloat("referencePixelsPerUnit", 100));
            c.setReferenceResolution(f.getVector2("referenceResolution", c.referenceResolution()));
            c.setScreenMatchMode(ReadEnum(f, "screenMatchMode", kMatchModes, c.screenMatchMode()));
            c.setMatchWidthOrHeight(f.getFloat("matchWidthOrHeight", c.matchWidthOrHeight()));
            c.setPhysicalUnit(ReadEnum(f, "physicalUnit", kUnits, c.physicalUnit()));
            c.setFallbackScreenDPI(f.getFloat("fallbackScreenDPI", c.fallbackScreenDPI()));
            c.setDefaultSpriteDPI(f.getFloat("defaultSpriteDPI", c.defaultSpriteDPI()));
            c.setDynamicPixelsPerUnit(f.getFloat("dynamicPixelsPerUnit", c.dynamicPixelsPerUnit()));
        },
        [](S& d, const S& s) {
            d.setUiScaleMode(s.uiScaleMode());
            d.setScaleFactor(s.scaleFactor());
            d.setReferencePixelsPerUnit(s.referencePixelsPerUnit());
            d.setReferenceResolution(s.referenceResolution());
            d.setScreenMatchMode(s.screenMatchMode());
            d.setMatchWidthOrHeight(s.matchWidthOrHeight());
            d.setPhysicalUnit(s.physicalUnit());
            d.setFallbackScreenDPI(s.fallbackScreenDPI());
            d.setDefaultSpriteDPI(s.defaultSpriteDPI());
            d.setDynamicPixelsPerUnit(s.dynamicPixelsPerUnit());
        });
}

// Four plain properties, read with their current values as fallbacks. No range is checked at this
// point, so an alpha goes to setAlpha exactly as written.
void RegisterGroup(ComponentRegistry& r) {
    r.Register<CanvasGroup>(
        "CanvasGroup",
        [](CanvasGroup& g, FieldReader& f) {
            g.setAlpha(f.getFloat("alpha", g.alpha()));
            g.setInteractable(f.getBool("interactable", g.interactable()));
            g.setBlocksRaycasts(f.getBool("blocksRaycasts", g.blocksRaycasts()));
            g.setIgnoreParentGroups(f.getBool("ignoreParentGroups", g.ignoreParentGroups()));
        },
        [](CanvasGroup& d, const CanvasGroup& s) {
            d.setAlpha(s.alpha());
            d.setInteractable(s.interactable());
            d.setBlocksRaycasts(s.blocksRaycasts());
            d.setIgnoreParentGroups(s.ignoreParentGroups());
        });
}

// Registers both picture types: Image shows a Sprite and has the fill settings, RawImage shows a
// Texture2D through a UV rectangle. They share nothing but the graphic fields.
void RegisterImages(ComponentRegistry& r) {
    r.Register<Image>(
        "Image",
        [](Image& i, FieldReader& f) {
            ReadGraphic(i, f);
            // Unlike the material in ReadGraphic, the result goes to the setter without a test, so
            // the sprite becomes whatever the lookup returns.
            i.setSprite(f.getAsset<Sprite>("sprite"));
            // "type" names the component itself.
            i.setType(ReadEnum(f, "imageType", kImageTypes, i.type()));
            // Has to come before fillOrigin, whose valid range is taken from i.fillMethod() a few
            // lines down. In the other order the origin would be checked against the previous
            // method.
            i.setFillMethod(ReadEnum(f, "fillMethod", kFillMethods, i.fillMethod()));
            i.setFillAmount(f.getFloat("fillAmount", i.fillAmount()));
            if (f.has("fillOrigin")) {
                int origin = f.getInt("fillOrigin", 0);
                // Origins count from 0, so the largest valid one is the count less one. If the
                // method has 4 origins, 0 to 3 pass, while 4 and -1 fail. Without a fillMethod
                // field, the method the image already had sets the limit.
                if (origin < 0 || origin >= Image::FillOriginCount(i.fillMethod()))
                    f.fail("fillOrigin", "not an origin of the fill method");
                i.setFillOrigin(origin);
            }
            i.setFillClockwise(f.getBool("fillClockwise", i.fillClockwise()));
            i.setFillCenter(f.getBool("fillCenter", i.fillCenter()));
            i.setPreserveAspect(f.getBool("preserveAspect", i.preserveAspect()));
            i.setPixelsPerUnitMultiplier(f.getFloat("pixelsPerUnitMultiplier", i.pixelsPerUnitMultiplier()));
        },
        [](Image& d, const Image& s) {
            CopyGraphic(d, s);
            d.setSprite(s.sprite());
            d.setType(s.type());
            d.setFillMethod(s.fillMethod());
            d.setFillAmount(s.fillAmount());
            // Follows the fill method, in the same order as the reader. The source's origin is
            // taken as it stands, with no second range check.
            d.setFillOrigin(s.fillOrigin());
            d.setFillClockwise(s.fillClockwise());
            d.setFillCenter(s.fillCenter());
            d.setPreserveAspect(s.preserveAspect());
            d.setPixelsPerUnitMultiplier(s.pixelsPerUnitMultiplier());
        });
    r.Register<RawImage>(
        "RawImage",
        [](RawImage& i, FieldReader& f) {
            ReadGraphic(i, f);
            // As with the sprite, the lookup's result is assigned directly, so it also decides the
            // texture when the field is left out.
            i.setTexture(f.getAsset<Texture2D>("texture"));
            // The UV rectangle uses the x, y, width, height order of ReadRect, with the current
            // one as the fallback.
            i.setUvRect(ReadRect(f, "uvRect", i.uvRect()));
        },
        [](RawImage& d, const RawImage& s) {
            CopyGraphic(d, s);
            d.setTexture(s.texture());
            d.setUvRect(s.uvRect());
        });
}

// Text takes its color, material and raycast flag from the graphic helpers and adds its own fields
// for content, font and wrapping.
void RegisterText(ComponentRegistry& r) {
    r.Register<Text>(
        "Text",
        [](Text& t, FieldReader& f) {
            ReadGraphic(t, f);
            t.setText(f.getString("text", t.text()));
            // The font is kept as a string and read as one; it does not go through getAsset as
            // sprites and materials do, so this reader does not look the font up.
            t.setFont(f.getString("font", t.font()));
            t.setFontSize(f.getInt("fontSize", t.fontSize()));
            t.setFontStyle(ReadEnum(f, "fontStyle", kFontStyles, t.fontStyle()));
            t.setAlignment(ReadEnum(f, "alignment", kAnchors, t.alignment()));
            t.setSupportRichText(f.getBool("supportRichText", t.supportRichText()));
            t.setLineSpacing(f.getFloat("lineSpacing", t.lineSpacing()));
            t.setHorizontalOverflow(ReadEnum(f, "horizontalOverflow", kHorizontalWrap, t.horizontalOverflow()));
            t.setVerticalOverflow(ReadEnum(f, "verticalOverflow", kVerticalWrap, t.verticalOverflow()));
            t.setResizeTextForBestFit(f.getBool("resizeTextForBestFit", t.resizeTextForBestFit()));
            // The two size limits are passed on independently. Nothing here compares them with
            // each other or with fontSize, and they are stored even when resizeTextForBestFit is
            // false.
            t.setResizeTextMinSize(f.getInt("resizeTextMinSize", t.resizeTextMinSize()));
            t.setResizeTextMaxSize(f.getInt("resizeTextMaxSize", t.resizeTextMaxSize()));
        },
        [](Text& d, const Text& s) {
            CopyGraphic(d, s);
            d.setText(s.text());
            d.setFont(s.font());
            d.setFontSize(s.fontSize());
            d.setFontStyle(s.fontStyle());
            d.setAlignment(s.alignment());
            d.setSupportRichText(s.supportRichText());
            d.setLineSpacing(s.lineSpacing());
            d.setHorizontalOverflow(s.horizontalOverflow());
            d.setVerticalOverflow(s.verticalOverflow());
            d.setResizeTextForBestFit(s.resizeTextForBestFit());
            d.setResizeTextMinSize(s.resizeTextMinSize());
            d.setResizeTextMaxSize(s.resizeTextMaxSize());
        });
}

// Both tables below serve ReadSelectable, and through it Button, Toggle, Slider and the controls
// that call ReadSelectableFields.
const Names<Selectable::NavigationMode> kNavigation{{"None", Selectable::NavigationMode::None},
                                                    {"Horizontal", Selectable::NavigationMode::Horizontal},
                                                    {"Vertical", Selectable::NavigationMode::Vertical},
                                                    {"Automatic", Selectable::NavigationMode::Automatic},
                                                    {"Explicit", Selectable::NavigationMode::Explicit}};
const Names<Selectable::Transition> kTransitions{{"None", Selectable::Transition::None},
                                                 {"ColorTint", Selectable::Transition::ColorTint}};

// "colors": {"normalColor": [1, 1, 1], ..., "colorMultiplier": 1, "fadeDuration": 0.1}
void ReadColorBlock(Selectable& s, FieldReader& f) {
    const nlohmann::json* json = f.getJson("colors");
    // Without a "colors" object the whole block keeps its present state.
    if (!json) return;
    if (!json->is_object()) f.fail("colors", "must be an object of state colours");
    // A second reader walks the nested object. It carries the same source and resolver, and its
    // path gains ".colors", so that a complaint about a color names the place inside the block and
    // not just the component.
    FieldReader c(f.source(), f.path() + ".colors", *json, f.resolver());
    // Starts from a copy of the present block, so a partial object changes just the entries it
    // names: {"fadeDuration": 0.2} leaves the five colors and the multiplier alone.
    ColorBlock b = s.colors();
    b.normalColor = c.getColor("normalColor", b.normalColor);
    b.highlightedColor = c.getColor("highlightedColor", b.highlightedColor);
    b.pressedColor = c.getColor("pressedColor", b.pressedColor);
    b.selectedColor = c.getColor("selectedColor", b.selectedColor);
    b.disabledColor = c.getColor("disabledColor", b.disabledColor);
    b.colorMultiplier = c.getFloat("colorMultiplier", b.colorMultiplier);
    b.fadeDuration = c.getFloat("fadeDuration", b.fadeDuration);
    // The nested reader is separate from f and so is finished on its own, after the last field has
    // been asked for. A new color field must be read above this call.
    c.finish();
    // The block is stored once, after the nested reader is done, so the control does not pass
    // through half-read states.
    s.setColors(b);
}

// Explicit navigation targets: paths from the control's object ("../Next", ".." steps up).
template <class T>
void ReadObjectPath(FieldReader& f, const std::string& field, ObjectPath<T>& ref) {
    // Same rule as for child paths: a missing field leaves the target as it is. The separate
    // function exists because ObjectPath and ChildReference are different types.
    if (f.has(field)) ref.setPath(f.getString(field));
}

// Reads what the controls have in common. The four selectOn targets are stored whichever
// navigation mode is chosen, so a template may list them without setting "Explicit".
void ReadSelectable(Selectable& s, FieldReader& f) {
    s.setInteractable(f.getBool("interactable", s.interactable()));
    ReadChildPath(f, "targetGraphic", s.targetGraphicReference());
    s.setNavigation(ReadEnum(f, "navigation", kNavigation, s.navigation()));
    s.setTransition(ReadEnum(f, "transition", kTransitions, s.transition()));
    ReadColorBlock(s, f);
    ReadObjectPath(f, "selectOnUp", s.selectOnUpReference());
    ReadObjectPath(f, "selectOnDown", s.selectOnDownReference());
    ReadObjectPath(f, "selectOnLeft", s.selectOnLeftReference());
    ReadObjectPath(f, "selectOnRight", s.selectOnRightReference());
}

void CopySelectable(Selectable& d, const Selectable& s) {
    d.setInteractable(s.interactable());
    // A child reference is resolved relative to its owner, as in Toggle's m_Graphic.get(this), so
    // copyFrom is also given the source component. The navigation targets below are ObjectPaths,
    // and their copyFrom takes just the other path.
    d.targetGraphicReference().copyFrom(s.targetGraphicReference(), &s);
    d.setNavigation(s.navigation());
    d.setTransition(s.transition());
    d.setColors(s.colors());
    d.selectOnUpReference().copyFrom(s.selectOnUpReference());
    d.selectOnDownReference().copyFrom(s.selectOnDownReference());
    d.selectOnLeftReference().copyFrom(s.selectOnLeftReference());
    d.selectOnRightReference().copyFrom(s.selectOnRightReference());
}

// Reader and copier apply the properties in the same order, with the value last. Keep the two in
// step when adding one.
void RegisterSlider(ComponentRegistry& r) {
    r.Register<Slider>(
        "Slider",
        [](Slider& s, FieldReader& f) {
            ReadSelectable(s, f);
            ReadChildPath(f, "fillRect", s.fillRectReference());
            ReadChildPath(f, "handleRect", s.handleRectReference());
            s.setDirection(ReadEnum(f, "direction", kDirections, s.direction()));
            s.setWholeNumbers(f.getBool("wholeNumbers", s.wholeNumbers()));
            s.setMinValue(f.getFloat("minValue", s.minValue()));
            s.setMaxValue(f.getFloat("maxValue", s.maxValue()));
            // Applied once direction, whole-number mode and both limits are in place. With a
            // minimum of 10, a maximum of 20 and a value of 15, the 15 meets the new range; set
            // earlier, it would meet the range the slider had before.
            s.SetValueWithoutNotify(f.getFloat("value", s.value()));
        },
        [](Slider& d, const Slider& s) {
            CopySelectable(d, s);
            d.fillRectReference().copyFrom(s.fillRectReference(), &s);
            d.handleRectReference().copyFrom(s.handleRectReference(), &s);
            d.setDirection(s.direction());
            d.setWholeNumbers(s.wholeNumbers());
            d.setMinValue(s.minValue());
            d.setMaxValue(s.maxValue());
            d.SetValueWithoutNotify(s.value());
            // Listeners belong to whoever added them and are not copied.
        });
}

// Two small types. RectMask2D reads no fields from JSON, yet its padding is copied, so a padding
// set by code carries over to the copy.
void RegisterMasks(ComponentRegistry& r) {
    r.Register<Mask>(
        "Mask", [](Mask& m, FieldReader& f) { m.setShowMaskGraphic(f.getBool("showMaskGraphic", m.showMaskGraphic())); },
        [](Mask& d, const Mask& s) { d.setShowMaskGraphic(s.showMaskGraphic()); });
    r.Register<RectMask2D>(
        "RectMask2D", [](RectMask2D&, FieldReader&) {}, [](RectMask2D& d, const RectMask2D& s) { d.setPadding(s.padding()); });
}

// "triggers": kinds by name or number; the listeners are added by code or scripts.
void ReadTriggers(EventTrigger& t, FieldReader& f) {
    // The raw JSON is taken because the items may be of mixed types, numbers and strings side by
    // side, such as [0, "PointerClick"].
    const nlohmann::json* list = f.getJson("triggers");
    if (!list) return;
    if (!list->is_array()) f.fail("triggers", "must be an array of event kinds");
    for (const auto& item : *list) {
        // Stays empty unless one of the two lookups below recognises the item, so a single test
        // afterwards catches both a wrong type and an unknown kind.
        std::optional<EventTriggerType> type;
        // Only whole numbers are looked up. A fraction such as 1.5, a boolean or a nested object
        // matches neither branch and ends in the same error as an unknown name.
        if (item.is_number_integer()) type = EventTriggerTypeFromInt(item.get<int>());
        if (item.is_string()) type = EventTriggerTypeFromName(item.get<std::string>());
        // The offending item is printed as JSON, so a string shows in quotes and a number without.
        // As in ReadEnum, fail must not return, because the line below dereferences type.
        if (!type) f.fail("triggers", "unknown event kind " + item.dump() + " (0..16 or one of: " +
                                          std::string(EventTriggerTypeNames()) + ")");
        // One entry is added per item, in list order; a kind listed twice leads to two calls.
        t.AddEntry(*type);
    }
}

// Button has no fields beyond the selectable ones, so both its functions are just the shared
// helpers. Toggle adds its graphic, group and state to them.
void RegisterControls(ComponentRegistry& r) {
    r.Register<Button>(
        "Button", [](Button& b, FieldReader& f) { ReadSelectable(b, f); },
        [](Button& d, const Button& s) { CopySelectable(d, s); });
    r.Register<Toggle>(
        "Toggle",
        [](Toggle& t, FieldReader& f) {
            ReadSelectable(t, f);
            ReadChildPath(f, "graphic", t.graphicReference());
            // Stores a path rather than looking for the group here. An absent field leaves the
            // toggle's present group setting alone.
            if (f.has("group")) t.setGroupPath(f.getString("group"));
            // Loading a state is not a user action, so it goes through set(v, false) and leaves
            // the listeners out. It comes after the graphic and the group, so both are known to
            // the toggle by then.
            t.SetIsOnWithoutNotify(f.getBool("isOn", t.isOn()));
        },
        [](Toggle& d, const Toggle& s) {
            CopySelectable(d, s);
            d.graphicReference().copyFrom(s.graphicReference(), &s);
            // The path wins over the pointer because it is relative to the toggle: a copy holding
            // "../Tabs" looks from its own parent, and so can find the group that was copied along
            // with it. A group that was set directly has no path, and the copy is then given the
            // very same group.
            if (!s.groupPath().empty()) d.setGroupPath(s.groupPath());
            else if (s.group()) d.setGroup(s.group());
            d.SetIsOnWithoutNotify(s.isOn());
        });
    // Copies the rule but not the members. A copied group's list is filled through RegisterToggle,
    // not from the source's list.
    r.Register<ToggleGroup>(
        "ToggleGroup", [](ToggleGroup& g, FieldReader& f) { g.setAllowSwitchOff(f.getBool("allowSwitchOff", g.allowSwitchOff())); },
        [](ToggleGroup& d, const ToggleGroup& s) { d.setAllowSwitchOff(s.allowSwitchOff()); });
    r.Register<EventTrigger>(
        "EventTrigger", [](EventTrigger& t, FieldReader& f) { ReadTriggers(t, f); },
        [](EventTrigger& d, const EventTrigger& s) {
            // The kinds are copied; listeners belong to whoever added them.
            for (auto& e : s.triggers()) d.AddEntry(e->eventID);
        });
}

// Has a single setting, with the present value as the fallback.
void RegisterRaycaster(ComponentRegistry& r) {
    r.Register<GraphicRaycaster>(
        "GraphicRaycaster",
        [](GraphicRaycaster& g, FieldReader& f) {
            g.setIgnoreReversedGraphics(f.getBool("ignoreReversedGraphics", g.ignoreReversedGraphics()));
        },
        [](GraphicRaycaster& d, const GraphicRaycaster& s) { d.setIgnoreReversedGraphics(s.ignoreReversedGraphics()); });
}

// Camera is registered with the UI types and follows the same conventions. Both the orthographic
// size and the field of view are read and copied, whichever projection is in use.
void RegisterCamera(ComponentRegistry& r) {
    r.Register<Camera>(
        "Camera",
        [](Camera& c, FieldReader& f) {
            c.setOrthographic(f.getBool("orthographic", c.orthographic()));
            c.setOrthographicSize(f.getFloat("orthographicSize", c.orthographicSize()));
            c.setFieldOfView(f.getFloat("fieldOfView", c.fieldOfView()));
            c.setNearClipPlane(f.getFloat("nearClipPlane", c.nearClipPlane()));
            c.setFarClipPlane(f.getFloat("farClipPlane", c.farClipPlane()));
            c.setDepth(f.getFloat("depth", c.depth()));
            c.setClearFlags(ReadEnum(f, "clearFlags", kClearFlags, c.clearFlags()));
            c.setBackgroundColor(f.getColor("backgroundColor", c.backgroundColor()));
            // The mask is written in JSON as one integer, not as a list of layer names.
            c.setCullingMask(f.getInt("cullingMask", c.cullingMask()));
            c.setRect(ReadRect(f, "rect", c.rect()));
        },
        [](Camera& d, const Camera& s) {
            d.setOrthographic(s.orthographic());
            d.setOrthographicSize(s.orthographicSize());
            d.setFieldOfView(s.fieldOfView());
            d.setNearClipPlane(s.nearClipPlane());
            d.setFarClipPlane(s.farClipPlane());
            d.setDepth(s.depth());
            d.setClearFlags(s.clearFlags());
            d.setBackgroundColor(s.backgroundColor());
            d.setCullingMask(s.cullingMask());
            d.setRect(s.rect());
        });
}

}  // namespace

// ReadSelectable and CopySelectable have internal linkage. These two forwarders let the Scrollbar
// and InputField registrations use the same code, so a new selectable field has to be added in one
// place only.
void ReadSelectableFields(Selectable& s, FieldReader& f) { ReadSelectable(s, f); }
void CopySelectableFields(Selectable& d, const Selectable& s) { CopySelectable(d, s); }

// One call covers both source files, since the last line hands over to
// RegisterUiControlComponents. Calling that function separately on the same registry would
// register its types a second time.
void RegisterUiComponents(ComponentRegistry& registry) {
    RegisterCanvas(registry);
    RegisterScaler(registry);
    RegisterGroup(registry);
    RegisterImages(registry);
    RegisterText(registry);
    RegisterSlider(registry);
    RegisterCamera(registry);
    RegisterMasks(registry);
    RegisterRaycaster(registry);
    RegisterControls(registry);
    RegisterUiControlComponents(registry);
}

}  // namespace bv
