// Engine types the scripts use now: scene objects, components, transforms, time, screen,
// application paths, persistent settings and the basic UI controls. Thin: check, call, push.
#include <optional>
#include <string>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaEngineBindings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaEnumNest.h"
#include "framework/scripting/LuaStaticMembers.h"
#include "framework/scripting/UiEventListener.h"

namespace bv {

// Builds the Lua bindings for scene objects, transforms, runtime services and basic UI, once, into
// a static set. EngineTypeLuaBindings first has EngineLuaBindings built, then adds classes with
// bases ahead of derived ones, and ends with the installers that put two enums under Selectable.
// Most members are bound straight to engine functions; lambdas fill in optional arguments or
// convert types, and small setters check integers before they become enums. Camera stands apart:
// AddCameraBindings appends it to a set the caller supplies.
template <>
struct LuaEnumTraits<Selectable::Transition> {
    // NestEnum is given this same string as the global name in EngineTypeLuaBindings, so both
    // places have to change together.
    static constexpr const char* name = "SelectableTransition";
    static constexpr std::pair<const char*, Selectable::Transition> values[] = {
        {"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}};
};
// Explicit is the mode that goes with the four selectOn properties of Selectable, which name the
// target for each direction. The flat name is again repeated in the NestEnum call at the end.
template <>
struct LuaEnumTraits<Selectable::NavigationMode> {
    static constexpr const char* name = "SelectableNavigationMode";
    static constexpr std::pair<const char*, Selectable::NavigationMode> values[] = {
        {"None", Selectable::NavigationMode::None},
        {"Horizontal", Selectable::NavigationMode::Horizontal},
        {"Vertical", Selectable::NavigationMode::Vertical},
        {"Automatic", Selectable::NavigationMode::Automatic},
        {"Explicit", Selectable::NavigationMode::Explicit}};
};

}  // namespace bv

namespace bv::fw {

namespace {

// Runs first because Component derives from Object, Behaviour from Component, and the transforms
// and UI classes added later build on these two.
void addSceneObjects(LuaBindingSet& set) {
    // New called without a name passes "GameObject", since value_or steps in just when the
    // argument is absent. activeSelf and activeInHierarchy can be read but not assigned; SetActive
    // is the way to change the state. GetComponent takes the type as a string, because a script
    // has no C++ type to give.
    set.addClass<GameObject>("GameObject")
        .base<Object>()
        .doc("A scene object: a named node with a transform and components.")
        .function<[](std::optional<std::string> name) { return GameObject::Create(name.value_or("GameObject")); }>("New", {"name"})
        .function<[](std::string_view path) { return GameObject::Find(path); }>("Find", {"nameOrPath"})
        .property<&GameObject::transform>("transform")
        .property<&GameObject::activeSelf>("activeSelf")
        .property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .property<&GameObject::layer, &GameObject::setLayer>("layer")
        .property<[](const GameObject& o) { return o.tag(); }, [](GameObject& o, std::string t) { o.setTag(std::move(t)); }>("tag")
        .method<&GameObject::SetActive>("SetActive", {"value"})
        .method<[](const GameObject& o, std::string_view type) { return o.GetComponentByTypeName(type); }>("GetComponent", {"type"});

    // gameObject and transform have no setters here, so a script cannot move a component to
    // another object by assignment.
    set.addClass<Component>("Component")
        .base<Object>()
        .property<&Component::gameObject>("gameObject")
        .property<&Component::transform>("transform")
        .method<[](const Component& c, std::string_view type) {
            // The search is handed to the owning object, so the answer is the same as calling
            // GetComponent on that object. A component without an owner gives a null pointer
            // instead of being dereferenced.
            return c.gameObject() ? c.gameObject()->GetComponentByTypeName(type) : nullptr;
        }>("GetComponent", {"type"});

    // A script switches enabled; isActiveAndEnabled can just be read. Canvas, Graphic, Selectable
    // and Camera below all take Behaviour as their base and so have both properties.
    set.addClass<Behaviour>("Behaviour")
        .base<Component>()
        .property<&Behaviour::enabled, &Behaviour::setEnabled>("enabled")
        .property<&Behaviour::isActiveAndEnabled>("isActiveAndEnabled");
}

// Transform has to come before RectTransform, which builds on it, and after Component, which it
// builds on.
void addTransforms(LuaBindingSet& set) {
    // The optional flags do not share a default. SetParent without its second argument passes true
    // for worldPositionStays, while Translate and Rotate without theirs pass false for worldSpace.
    // So t:SetParent(p) keeps the world position, but t:Translate(d) is not in world space.
    // Assigning parent calls SetParent with one argument and so takes the engine's own default for
    // the flag. lossyScale, childCount and root are read-only.
    set.addClass<Transform>("Transform")
        .base<Component>()
        .property<&Transform::localPosition, &Transform::setLocalPosition>("localPosition")
        .property<&Transform::localRotation, &Transform::setLocalRotation>("localRotation")
        .property<&Transform::localEulerAngles, &Transform::setLocalEulerAngles>("localEulerAngles")
        .property<&Transform::localScale, &Transform::setLocalScale>("localScale")
        .property<&Transform::position, &Transform::setPosition>("position")
        .property<&Transform::rotation, &Transform::setRotation>("rotation")
        .property<&Transform::eulerAngles, &Transform::setEulerAngles>("eulerAngles")
        .property<&Transform::lossyScale>("lossyScale")
        .property<&Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); }>("parent")
        .property<&Transform::childCount>("childCount")
        .property<&Transform::root>("root")
        .method<[](Transform& t, Transform* p, std::optional<bool> stays) { return t.SetParent(p, stays.value_or(true)); }>(
            "SetParent", {"parent", "worldPositionStays"})
        .method<&Transform::GetChild>("GetChild", {"index"})
        .method<&Transform::Find>("Find", {"path"})
        .method<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .method<&Transform::SetSiblingIndex>("SetSiblingIndex", {"index"})
        .method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .method<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .method<&Transform::IsChildOf>("IsChildOf", {"parent"})
        .method<&Transform::DetachChildren>("DetachChildren")
        .method<&Transform::TransformPoint>("TransformPoint", {"point"})
        .method<&Transform::InverseTransformPoint>("InverseTransformPoint", {"point"})
        .method<[](Transform& t, Vector3 d, std::optional<bool> world) { t.Translate(d, world.value_or(false)); }>(
            "Translate", {"delta", "worldSpace"})
        .method<[](Transform& t, Vector3 e, std::optional<bool> world) { t.Rotate(e, world.value_or(false)); }>(
            "Rotate", {"eulerAngles", "worldSpace"})
        .method<[](Transform& t, Vector3 target) { t.LookAt(target); }>("LookAt", {"target"});

    // Has all members of Transform as well, so localPosition and anchoredPosition are both open to
    // scripts on the same object. rect has no setter: a script changes the size through sizeDelta,
    // the offsets or SetSizeWithCurrentAnchors.
    set.addClass<RectTransform>("RectTransform")
        .base<Transform>()
        .property<&RectTransform::anchorMin, &RectTransform::setAnchorMin>("anchorMin")
        .property<&RectTransform::anchorMax, &RectTransform::setAnchorMax>("anchorMax")
        .property<&RectTransform::pivot, &RectTransform::setPivot>("pivot")
        .property<&RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition>("anchoredPosition")
        .property<&RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D>("anchoredPosition3D")
        .property<&RectTransform::sizeDelta, &RectTransform::setSizeDelta>("sizeDelta")
        .property<&RectTransform::offsetMin, &RectTransform::setOffsetMin>("offsetMin")
        .property<&RectTransform::offsetMax, &RectTransform::setOffsetMax>("offsetMax")
        .property<&RectTransform::rect>("rect")
        .method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors", {"axis", "size"});
}

// The classes here are used through their names, as in Time.deltaTime, and declare no base or
// instance members.
void addRuntime(LuaBindingSet& set) {
    // Of these properties, fixedDeltaTime and timeScale are the two a script may assign; the
    // others have a getter alone. A new writable one needs its setter as the second template
    // argument.
    KeepStaticMembers(set.addClass<Time>("Time"))
        .staticProperty<&Time::deltaTime>("deltaTime")
        .staticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
        .staticProperty<&Time::smoothDeltaTime>("smoothDeltaTime")
        .staticProperty<&Time::time>("time")
        .staticProperty<&Time::unscaledTime>("unscaledTime")
        .staticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup")
        .staticProperty<&Time::timeSinceLevelLoad>("timeSinceLevelLoad")
        .staticProperty<&Time::fixedDeltaTime, &Time::setFixedDeltaTime>("fixedDeltaTime")
        .staticProperty<&Time::timeScale, &Time::setTimeScale>("timeScale")
        .staticProperty<&Time::frameCount>("frameCount");

    // Width and height cannot be assigned one at a time. SetResolution takes both together, and
    // sleepTimeout is the one property here with a setter.
    KeepStaticMembers(set.addClass<Screen>("Screen"))
        .staticProperty<&Screen::width>("width")
        .staticProperty<&Screen::height>("height")
        .staticProperty<&Screen::dpi>("dpi")
        .staticProperty<&Screen::sleepTimeout, &Screen::setSleepTimeout>("sleepTimeout")
        .function<&Screen::SetResolution>("SetResolution", {"width", "height"});

    // Quit without an argument passes exit code 0, by convention the code for success.
    // targetFrameRate is the one writable property; paths and platform flags are there to be read.
    KeepStaticMembers(set.addClass<Application>("Application"))
        .staticProperty<&Application::dataPath>("dataPath")
        .staticProperty<&Application::persistentDataPath>("persistentDataPath")
        .staticProperty<&Application::streamingAssetsPath>("streamingAssetsPath")
        .staticProperty<&Application::platform>("platform")
        .staticProperty<&Application::isMobilePlatform>("isMobilePlatform")
        .staticProperty<&Application::isEditor>("isEditor")
        .staticProperty<&Application::isPlaying>("isPlaying")
        .staticProperty<&Application::targetFrameRate, &Application::setTargetFrameRate>("targetFrameRate")
        .function<[](std::optional<int> code) { Application::Quit(code.value_or(0)); }>("Quit", {"exitCode"});

    // The getters accept a missing default and fill it in by type: GetInt("coins") passes 0 and
    // GetInt("coins", 5) passes 5. Where no default is given, a script cannot tell a stored 0 from
    // an absent key by the result, so it should ask HasKey first. The key is stored under one of
    // three types, and the script picks the matching getter itself. Save is a call of its own,
    // which the setters here do not make for the script.
    set.addClass<PlayerPrefs>("PlayerPrefs")
        .function<&PlayerPrefs::SetString>("SetString", {"key", "value"})
        .function<&PlayerPrefs::SetInt>("SetInt", {"key", "value"})
        .function<&PlayerPrefs::SetFloat>("SetFloat", {"key", "value"})
        .function<[](const std::string& k, std::optional<std::string> d) { return PlayerPrefs::GetString(k, d.value_or("")); }>(
            "GetString", {"key", "defaultValue"})
        .function<[](const std::string& k, std::optional<int32_t> d) { return PlayerPrefs::GetInt(k, d.value_or(0)); }>(
            "GetInt", {"key", "defaultValue"})
        .function<[](const std::string& k, std::optional<float> d) { return PlayerPrefs::GetFloat(k, d.value_or(0.0f)); }>(
            "GetFloat", {"key", "defaultValue"})
        .function<&PlayerPrefs::HasKey>("HasKey", {"key"})
        .function<&PlayerPrefs::DeleteKey>("DeleteKey", {"key"})
        .function<&PlayerPrefs::DeleteAll>("DeleteAll")
        .function<&PlayerPrefs::Save>("Save");
}

// The setter behind Canvas.renderMode, which scripts see as an integer. The getter casts the enum
// to an integer, so a value that was read can be assigned back unchanged.
void setRenderMode(Canvas& c, int mode) {
    // The check comes before the cast, because a cast accepts numbers that no enumerator has. 0, 1
    // and 2 pass; -1 and 3 throw, and the canvas keeps its mode. The upper bound is written by
    // hand and must grow with the enum.
    if (mode < 0 || mode > 2) throw LuaScriptError("renderMode must be 0, 1 or 2");
    c.setRenderMode(static_cast<RenderMode>(mode));
}

// Works as setRenderMode does, for the four image types 0 to 3. A value of 4 throws before setType
// is reached, so the image keeps the type it had.
void setImageType(Image& i, int type) {
    if (type < 0 || type > 3) throw LuaScriptError("type must be 0 (Simple) to 3 (Filled)");
    i.setType(static_cast<Image::Type>(type));
}

// Text's enumerations travel as integers, checked here so a bad value is a script error.
int checkRange(int v, int last, const char* what) {
    // Both ends are allowed, so last is the highest valid value and not the count. With alignment
    // set to 9 and last 8, the message reads "alignment must be 0 to 8, got 9". The first piece is
    // made a std::string because two plain C strings cannot be joined with a plus sign.
    if (v < 0 || v > last) throw LuaScriptError(std::string(what) + " must be 0 to " + std::to_string(last) + ", got " + std::to_string(v));
    // The value comes back unchanged, which lets the setters below put the check inside the cast
    // and stay one expression long.
    return v;
}
// Four styles, so the last valid number is 3. The check runs before setFontStyle, and a throw
// leaves the text as it was; the same holds for the three setters that follow.
void setFontStyle(Text& t, int v) { t.setFontStyle(static_cast<FontStyle>(checkRange(v, 3, "fontStyle"))); }
// The nine anchors are numbered in rows of three, so a number is row times 3 plus column: the
// centre is 1 * 3 + 1 = 4 and the lower right is 2 * 3 + 2 = 8, the bound used here.
void setAlignment(Text& t, int v) { t.setAlignment(static_cast<TextAnchor>(checkRange(v, 8, "alignment"))); }
// Just 0 and 1 are valid; 2 throws "horizontalOverflow must be 0 to 1, got 2". The property name
// is passed along so that the script error says which assignment failed.
void setHorizontalOverflow(Text& t, int v) {
    t.setHorizontalOverflow(static_cast<HorizontalWrapMode>(checkRange(v, 1, "horizontalOverflow")));
}
// Has the same range as the horizontal setter but a different enum behind it: 0 means Truncate
// here and Wrap there, so the two cannot share one cast.
void setVerticalOverflow(Text& t, int v) {
    t.setVerticalOverflow(static_cast<VerticalWrapMode>(checkRange(v, 1, "verticalOverflow")));
}

// The order follows the dependencies: Graphic comes before Image and Text, ColorBlock before
// Selectable, which exchanges it through colors, and Selectable before Slider. It needs Behaviour
// from addSceneObjects.
void addUi(LuaBindingSet& set) {
    // renderMode travels as an integer in both directions, with the range check on the way in.
    // isRootCanvas and rootCanvas tell where the canvas stands and cannot be assigned.
    set.addClass<Canvas>("Canvas")
        .base<Behaviour>()
        .property<[](const Canvas& c) { return static_cast<int>(c.renderMode()); }, &setRenderMode>("renderMode")
        .property<&Canvas::sortingOrder, &Canvas::setSortingOrder>("sortingOrder")
        .property<&Canvas::overrideSorting, &Canvas::setOverrideSorting>("overrideSorting")
        .property<&Canvas::sortingLayerName, [](Canvas& c, std::string_view n) { c.setSortingLayerName(n); }>("sortingLayerName")
        .property<&Canvas::scaleFactor, &Canvas::setScaleFactor>("scaleFactor")
        .property<&Canvas::planeDistance, &Canvas::setPlaneDistance>("planeDistance")
        .property<&Canvas::isRootCanvas>("isRootCanvas")
        .property<&Canvas::rootCanvas>("rootCanvas");

    // The common base of Image and Text, so colour and raycastTarget are declared once here.
    // canvas and rectTransform are read-only.
    set.addClass<Graphic>("Graphic")
        .base<Behaviour>()
        .property<&Graphic::color, &Graphic::setColor>("color")
        .property<&Graphic::raycastTarget, &Graphic::setRaycastTarget>("raycastTarget")
        .property<&Graphic::canvas>("canvas")
        .property<&Graphic::rectTransform>("rectTransform")
        .method<&Graphic::SetAllDirty>("SetAllDirty");

    // type is an integer from 0 to 3, cast on reading and checked by setImageType on writing. The
    // fill properties are separate from it, so setting fillAmount through this binding does not
    // itself assign the type.
    set.addClass<Image>("Image")
        .base<Graphic>()
        .property<&Image::fillAmount, &Image::setFillAmount>("fillAmount")
        .property<&Image::fillClockwise, &Image::setFillClockwise>("fillClockwise")
        .property<&Image::fillOrigin, &Image::setFillOrigin>("fillOrigin")
        .property<&Image::preserveAspect, &Image::setPreserveAspect>("preserveAspect")
        .property<[](const Image& i) { return static_cast<int>(i.type()); }, &setImageType>("type")
        .method<&Image::SetNativeSize>("SetNativeSize");

    // The getters for text and font are lambdas without a stated return type, so they return a
    // copy of the string even if the engine function returns a reference. Their setters take the
    // string by value and move it on, which saves a second copy. The four enum properties travel
    // as integers, checked by the setters above. preferredWidth, preferredHeight,
    // fontSizeUsedForBestFit and lineCount are results and have no setter.
    set.addClass<Text>("Text")
        .base<Graphic>()
        .property<[](const Text& t) { return t.text(); }, [](Text& t, std::string s) { t.setText(std::move(s)); }>("text")
        .property<[](const Text& t) { return t.font(); }, [](Text& t, std::string s) { t.setFont(std::move(s)); }>("font")
        .property<&Text::fontSize, &Text::setFontSize>("fontSize")
        .property<&Text::supportRichText, &Text::setSupportRichText>("supportRichText")
        .property<&Text::lineSpacing, &Text::setLineSpacing>("lineSpacing")
        .property<&Text::preferredWidth>("preferredWidth")
        .property<&Text::preferredHeight>("preferredHeight")
        .property<[](const Text& t) { return static_cast<int>(t.fontStyle()); }, &setFontStyle>("fontStyle")
        .memberDoc("0 Normal, 1 Bold, 2 Italic, 3 BoldAndItalic.")
        .property<[](const Text& t) { return static_cast<int>(t.alignment()); }, &setAlignment>("alignment")
        .memberDoc("0 UpperLeft to 8 LowerRight, row by row.")
        .property<[](const Text& t) { return static_cast<int>(t.horizontalOverflow()); }, &setHorizontalOverflow>(
            "horizontalOverflow")
        .memberDoc("0 Wrap, 1 Overflow.")
        .property<[](const Text& t) { return static_cast<int>(t.verticalOverflow()); }, &setVerticalOverflow>(
            "verticalOverflow")
        .memberDoc("0 Truncate, 1 Overflow.")
        .property<&Text::resizeTextForBestFit, &Text::setResizeTextForBestFit>("resizeTextForBestFit")
        .property<&Text::resizeTextMinSize, &Text::setResizeTextMinSize>("resizeTextMinSize")
        .property<&Text::resizeTextMaxSize, &Text::setResizeTextMaxSize>("resizeTextMaxSize")
        .property<&Text::fontSizeUsedForBestFit>("fontSizeUsedForBestFit")
        .property<&Text::lineCount>("lineCount");

    // The fields are plain data, not getter and setter functions, so each one is wrapped in a pair
    // of lambdas. New starts from the default block, and a script then needs to set just the tints
    // it wants to differ. The class has no base: it is a value and not a scene object.
    set.addClass<ColorBlock>("ColorBlock")
        .doc("A selectable's tints per state and their fade (a copy: change it, then assign it to colors).")
        .function<[] { return ColorBlock::defaultColorBlock(); }>("New")
        .property<[](const ColorBlock& b) { return b.normalColor; }, [](ColorBlock& b, Color c) { b.normalColor = c; }>("normalColor")
        .property<[](const ColorBlock& b) { return b.highlightedColor; }, [](ColorBlock& b, Color c) { b.highlightedColor = c; }>("highlightedColor")
        .property<[](const ColorBlock& b) { return b.pressedColor; }, [](ColorBlock& b, Color c) { b.pressedColor = c; }>("pressedColor")
        .property<[](const ColorBlock& b) { return b.selectedColor; }, [](ColorBlock& b, Color c) { b.selectedColor = c; }>("selectedColor")
        .property<[](const ColorBlock& b) { return b.disabledColor; }, [](ColorBlock& b, Color c) { b.disabledColor = c; }>("disabledColor")
        .property<[](const ColorBlock& b) { return b.colorMultiplier; }, [](ColorBlock& b, float v) { b.colorMultiplier = v; }>("colorMultiplier")
        .memberDoc("1..5, multiplies every tint.")
        .property<[](const ColorBlock& b) { return b.fadeDuration; }, [](ColorBlock& b, float v) { b.fadeDuration = v; }>("fadeDuration")
        .memberDoc("Seconds of unscaled time a change of state fades over.");

    // The colors getter returns the block by value, so s.colors.pressedColor = c changes a
    // temporary copy and leaves the control as it was. The script has to keep the block in a
    // variable, edit it and assign it back to colors. interactable is the flag a script sets,
    // while IsInteractable is a separate query. currentSelectionState is cast to an integer and is
    // read-only.
    set.addClass<Selectable>("Selectable")
        .base<Behaviour>()
        .property<&Selectable::interactable, &Selectable::setInteractable>("interactable")
        .method<&Selectable::IsInteractable>("IsInteractable")
        .property<&Selectable::transition, &Selectable::setTransition>("transition")
        .property<[](const Selectable& s) { return s.colors(); },
                  [](Selectable& s, const ColorBlock& c) { s.setColors(c); }>("colors")
        .property<&Selectable::targetGraphic, &Selectable::setTargetGraphic>("targetGraphic")
        .property<&Selectable::navigation, &Selectable::setNavigation>("navigation")
        .property<&Selectable::selectOnUp, &Selectable::setSelectOnUp>("selectOnUp")
        .memberDoc("Explicit navigation's target above (also selectOnDown, selectOnLeft, selectOnRight).")
        .property<&Selectable::selectOnDown, &Selectable::setSelectOnDown>("selectOnDown")
        .property<&Selectable::selectOnLeft, &Selectable::setSelectOnLeft>("selectOnLeft")
        .property<&Selectable::selectOnRight, &Selectable::setSelectOnRight>("selectOnRight")
        .method<&Selectable::FindSelectableOnUp>("FindSelectableOnUp")
        .memberDoc("Where the up arrow would take the selection from here, or nil.")
        .method<&Selectable::FindSelectableOnDown>("FindSelectableOnDown")
        .method<&Selectable::FindSelectableOnLeft>("FindSelectableOnLeft")
        .method<&Selectable::FindSelectableOnRight>("FindSelectableOnRight")
        .property<[](const Selectable& s) { return int(s.currentSelectionState()); }>("currentSelectionState")
        .memberDoc("0 Normal, 1 Highlighted, 2 Pressed, 3 Selected, 4 Disabled.")
        .method<&Selectable::Select>("Select");

    // Inherits interactable, colors and navigation from Selectable and adds the range and value.
    // value works in the units of minValue and maxValue, and normalizedValue is the alternative
    // for scripts that do not want to deal with the range.
    set.addClass<Slider>("Slider")
        .base<Selectable>()
        .property<&Slider::minValue, &Slider::setMinValue>("minValue")
        .property<&Slider::maxValue, &Slider::setMaxValue>("maxValue")
        .property<&Slider::wholeNumbers, &Slider::setWholeNumbers>("wholeNumbers")
        .property<&Slider::value, &Slider::setValue>("value")
        .property<&Slider::normalizedValue, &Slider::setNormalizedValue>("normalizedValue")
        .method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify", {"value"})
        .method<[](Slider& sl, std::optional<LuaRef> self, std::optional<LuaRef> func) {
            // self and func go to ListenFromScript as given, present or not. The id that comes
            // back counts for this slider's event alone, and RemoveValueChangedListener has to be
            // called on the same slider with it.
            return ListenFromScript(sl.onValueChanged(), self, func);
        }>("AddValueChangedListener", {"self", "func"})
        .memberDoc("func(self, value) on every change made by the player or through value; returns the id.")
        .method<[](Slider& sl, int id) { return sl.onValueChanged().RemoveListener(id); }>("RemoveValueChangedListener",
                                                                                          {"id"});
}

}  // namespace

// In the drawing types' set (lua_bindings_render.cpp), after the render texture it refers to.
void AddCameraBindings(LuaBindingSet& set) {
    // Appends to the caller's set and builds none of its own. Its base, Behaviour, is declared by
    // EngineTypeLuaBindings, so that set has to be built before this runs. main is read on the
    // class, as Camera.main, while the other members need a camera. pixelWidth and pixelHeight are
    // read-only, and the point conversions come in pairs, one for each direction between world and
    // screen or viewport.
    set.addClass<Camera>("Camera")
        .base<Behaviour>()
        .doc("A camera; Camera.main is the first enabled one tagged MainCamera.")
        .staticProperty<&Camera::main>("main")
        .property<&Camera::orthographic, &Camera::setOrthographic>("orthographic")
        .property<&Camera::orthographicSize, &Camera::setOrthographicSize>("orthographicSize")
        .property<&Camera::fieldOfView, &Camera::setFieldOfView>("fieldOfView")
        .property<&Camera::nearClipPlane, &Camera::setNearClipPlane>("nearClipPlane")
        .property<&Camera::farClipPlane, &Camera::setFarClipPlane>("farClipPlane")
        .property<&Camera::depth, &Camera::setDepth>("depth")
        .property<&Camera::cullingMask, &Camera::setCullingMask>("cullingMask")
        .property<&Camera::backgroundColor, &Camera::setBackgroundColor>("backgroundColor")
        .property<&Camera::pixelWidth>("pixelWidth")
        .property<&Camera::pixelHeight>("pixelHeight")
        .method<&Camera::WorldToScreenPoint>("WorldToScreenPoint", {"position"})
        .method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint", {"position"})
        .method<&Camera::WorldToViewportPoint>("WorldToViewportPoint", {"position"})
        .method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint", {"position"})
        .property<&Camera::targetTexture, &Camera::setTargetTexture>("targetTexture")
        .memberDoc("Drawn into instead of the screen when set (nil draws to the screen).");
}

// Hands out one shared set, built when first asked for; EngineControlLuaBindings calls it to make
// sure the bases exist. The reference stays valid after the call, and the set cannot be changed
// through it.
const LuaBindingSet& EngineTypeLuaBindings() {
    // Running a lambda here lets a const set be filled in several steps. The initialiser runs
    // once, and it must not reach back to EngineTypeLuaBindings, directly or through the sets it
    // builds first, because that would re-enter it while it is still running.
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        EngineLuaBindings();
        LuaBindingSet s;
        // Scene objects must come first: Transform needs Component, and the UI classes need
        // Behaviour. addRuntime declares no bases and depends on neither.
        addSceneObjects(s);
        addTransforms(s);
        addRuntime(s);
        // These two enums are added just before addUi, where the transition and navigation
        // properties of Selectable use them. The enums of Canvas, Image and Text are absent
        // because scripts see those as integers.
        s.addEnum<Selectable::Transition>("How a selectable shows its state (Selectable.Transition).");
        s.addEnum<Selectable::NavigationMode>("Where arrow keys take the selection from a control (Selectable.NavigationMode).");
        addUi(s);
        // Needs both the class from addUi and the enum added above it, so it stays at the end. It
        // links the global SelectableTransition to Selectable.Transition, the name the enum's
        // description gives to scripts.
        s.addInstaller(NestEnum("Selectable", "Transition", "SelectableTransition"));
        s.addInstaller(NestEnum("Selectable", "NavigationMode", "SelectableNavigationMode"));
        return s;
    }();
    return set;
}

}  // namespace bv::fw
