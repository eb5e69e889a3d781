// Exports of the screen-adaptation and configuration components: FullScreenAdapter, FullScreenScaler,
// FullScreenTouchClose, UIGuidePanel and UIConfigure. The configuration tables are read and
// written a key at a time (Set... with nil removes the key).
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaClass.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PointerEventData.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/ui/FullScreenAdapter.h"
#include "framework/ui/FullScreenScaler.h"
#include "framework/ui/FullScreenTouchClose.h"
#include "framework/ui/Panel.h"
#include "framework/ui/UIConfigure.h"
#include "framework/ui/UIGuidePanel.h"

namespace bv::fw {

namespace {

// Gives the setters one rule: a value is stored over the old one, and nil removes the key. Zero
// and the empty string are values, so SetInt("gap", 0) keeps an entry of 0, while SetInt("gap",
// nil) erases it. Erasing a key that is not there does nothing.
template <class M, class V>
void SetOrErase(M& map, const std::string& key, std::optional<V> value) {
    if (value)
        map[key] = std::move(*value);
    else
        map.erase(key);
}

void addAdaptation(LuaBindingSet& s) {
    // rectTransform is looked up with the adapter itself as context, while a script may set
    // another one. GetScreenPadding and IsFullScreen are static in C++ but wrapped to take an
    // instance, so scripts call them on a component like its other methods. The two padding shares
    // are static and so common to all adapters; setting one does not call UpdateContainer, which a
    // script has to do for each adapter that should follow.
    s.addClass<FullScreenAdapter>("FullScreenAdapter")
        .base<View>()
        .doc("Insets its container on screens wider than the reference, and on very tall ones by the padding shares.")
        .property<[](const FullScreenAdapter& a) { return a.rectTransform.get(&a); },
                  [](FullScreenAdapter& a, RectTransform* rt) { a.rectTransform.set(rt); }>("rectTransform")
        .method<&FullScreenAdapter::UpdateContainer>("UpdateContainer")
        .method<[](const FullScreenAdapter&) { return FullScreenAdapter::GetScreenPadding(); }>("GetScreenPadding")
        .memberDoc("(left, right, top, bottom) in reference pixels.")
        .method<[](const FullScreenAdapter&) { return FullScreenAdapter::IsFullScreen(); }>("IsFullScreen")
        .staticProperty<[] { return FullScreenAdapter::FullScreenTopPaddingP; },
                        [](float v) { FullScreenAdapter::FullScreenTopPaddingP = v; }>("FullScreenTopPaddingP")
        .staticProperty<[] { return FullScreenAdapter::FullScreenBottomPaddingP; },
                        [](float v) { FullScreenAdapter::FullScreenBottomPaddingP = v; }>("FullScreenBottomPaddingP");
    // The canvas size is held in plain members, so writing it runs no code here; IsMatchHeight
    // lets a script ask which side is matched.
    s.addClass<FullScreenScaler>("FullScreenScaler")
        .base<Behaviour>()
        .doc("Makes the canvas scaler on its object match height on wide screens and width on tall ones.")
        .field<&FullScreenScaler::CanvasWidth>("CanvasWidth")
        .field<&FullScreenScaler::CanvasHeight>("CanvasHeight")
        .method<&FullScreenScaler::IsMatchHeight>("IsMatchHeight");
    // touchArea goes through a Handle in both directions, so scripts see a plain Graphic or nil.
    // dragProxyTarget has no setter and can only be read. The pointer handlers take the event by
    // reference, so a script can pass on the event it was given and later handlers see what was
    // changed in it. The exported names repeat the C++ spelling exactly, RemvoePassEventObject
    // included, and scripts have to use them that way.
    s.addClass<FullScreenTouchClose>("FullScreenTouchClose")
        .base<Behaviour>()
        .doc("Closes the pop-up on a touch outside it, unless the touch lands on a pass object below.")
        .method<&FullScreenTouchClose::AddPassEventObject>("AddPassEventObject", {"object"})
        .method<&FullScreenTouchClose::RemvoePassEventObject>("RemvoePassEventObject", {"object"})
        .method<&FullScreenTouchClose::ClearPassEventObjects>("ClearPassEventObjects")
        .property<[](const FullScreenTouchClose& t) { return t.touchArea.get(); },
                  [](FullScreenTouchClose& t, Graphic* g) { t.touchArea = Handle<Graphic>(g); }>("touchArea")
        .property<[](const FullScreenTouchClose& t) { return t.dragProxyTarget.get(); }>("dragProxyTarget")
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { return t.FindProxyTarget(d); }>("FindProxyTarget",
                                                                                                 {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnPointerDown(d); }>("OnPointerDown", {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnPointerUp(d); }>("OnPointerUp", {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnPointerClick(d); }>("OnPointerClick",
                                                                                         {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnBeginDrag(d); }>("OnBeginDrag", {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnDrag(d); }>("OnDrag", {"eventData"})
        .method<[](FullScreenTouchClose& t, PointerEventData& d) { t.OnEndDrag(d); }>("OnEndDrag", {"eventData"});
    // isListen is read-only: scripts change it through StartListenScreenClick and
    // StopListenScreenClick. A script that starts listening must have the global
    // SendListenScreenClickName in place before the next tap is released.
    s.addClass<UIGuidePanel>("UIGuidePanel")
        .base<Panel>()
        .doc("The tutorial panel: forwards taps on one object to a control, reports screen taps to the scripts.")
        .method<&UIGuidePanel::AddDispatcherAndReciever>("AddDispatcherAndReciever", {"disObj", "recObj"})
        .method<&UIGuidePanel::StartListenScreenClick>("StartListenScreenClick")
        .memberDoc("Calls the global SendListenScreenClickName() after every released tap until stopped.")
        .method<&UIGuidePanel::StopListenScreenClick>("StopListenScreenClick")
        .property<[](const UIGuidePanel& p) { return p.isListen; }>("isListen");
}

void addConfigure(LuaBindingSet& s) {
    using C = UIConfigure;
    // Each getter is exported twice under one name: with the key alone, or with a default as the
    // second argument. GetColor("title") and GetColor("title", white) thus reach different C++
    // overloads, and a new kind of value needs both forms plus a setter. The setters write
    // straight into the component's maps, so a later get on the same component sees the change,
    // while graphics already coloured from the old value are not touched here.
    s.addClass<C>("UIConfigure")
        .base<Behaviour>()
        .doc("Keyed colours, sprites, whole numbers and font names set on the template.")
        .method<[](const C& c, const std::string& key) { return c.GetColor(key); }>("GetColor", {"key"})
        .method<[](const C& c, const std::string& key, Color d) { return c.GetColor(key, d); }>("GetColor",
                                                                                              {"key", "defaultColor"})
        .method<[](const C& c, const std::string& key) { return c.GetSprite(key); }>("GetSprite", {"key"})
        .method<[](const C& c, const std::string& key, std::shared_ptr<Sprite> d) { return c.GetSprite(key, d); }>(
            "GetSprite", {"key", "defaultSprite"})
        .method<[](const C& c, const std::string& key) { return c.GetInt(key); }>("GetInt", {"key"})
        .method<[](const C& c, const std::string& key, int d) { return c.GetInt(key, d); }>("GetInt",
                                                                                          {"key", "defaultValue"})
        .method<[](const C& c, const std::string& key) { return c.GetFont(key); }>("GetFont", {"key"})
        .method<[](const C& c, const std::string& key, std::optional<std::string> d) { return c.GetFont(key, d); }>(
            "GetFont", {"key", "defaultValue"})
        .method<[](C& c, const std::string& key, std::optional<Color> v) { SetOrErase(c.Colors, key, v); }>(
            "SetColor", {"key", "value"})
        .method<[](C& c, const std::string& key, std::shared_ptr<Sprite> v) {
            // A shared pointer can itself be null, so nil arrives as an empty pointer and no
            // optional is needed. Testing it keeps null sprites out of the map: a key that a
            // script has cleared is missing, not present with nothing behind it.
            if (v)
                c.Sprites[key] = std::move(v);
            else
                c.Sprites.erase(key);
        }>("SetSprite", {"key", "value"})
        .method<[](C& c, const std::string& key, std::optional<int> v) { SetOrErase(c.IntegerParameters, key, v); }>(
            "SetInt", {"key", "value"})
        .method<[](C& c, const std::string& key, std::optional<std::string> v) { SetOrErase(c.Fonts, key, v); }>(
            "SetFont", {"key", "value"});
}

}  // namespace

// Built once on the first call, then returned by reference for the rest of the program.
const LuaBindingSet& UiAdaptationLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        UiPanelLuaBindings();
        EventLuaBindings();
        LuaBindingSet s;
        // The order of these two calls is free, as neither group derives from a class of the
        // other.
        addAdaptation(s);
        addConfigure(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
