// Exports of the panel framework: UIManager with its layer types and settings, the views
// (View, Panel, Widget) and the sorting helpers (UILayer, EffectSortOrder).
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/Camera.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaStaticMembers.h"
#include "framework/ui/EffectSortOrder.h"
#include "framework/ui/Panel.h"
#include "framework/ui/UILayer.h"
#include "framework/ui/UIManager.h"
#include "framework/ui/Widget.h"

namespace bv {
// Names under which scripts pass a layer type to RegisterPanel and TopPanelName. A new layer type
// needs a row here before scripts can name it.
template <>
struct LuaEnumTraits<fw::UILayerType> {
    static constexpr const char* name = "UILayerType";
    static constexpr std::pair<const char*, fw::UILayerType> values[] = {
        {"NormalLayer", fw::UILayerType::NormalLayer}, {"OverLayer", fw::UILayerType::OverLayer},
        {"FloatLayer", fw::UILayerType::FloatLayer},   {"TopLayer", fw::UILayerType::TopLayer},
        {"FixedLayer", fw::UILayerType::FixedLayer}};
};
// There are as many levels as UILayerLevelBaseSpacing takes numbers, so a change to one has to be
// matched in the other.
template <>
struct LuaEnumTraits<fw::UILayerLevel> {
    static constexpr const char* name = "UILayerLevel";
    static constexpr std::pair<const char*, fw::UILayerLevel> values[] = {
        {"Level0", fw::UILayerLevel::Level0}, {"Level1", fw::UILayerLevel::Level1}, {"Level2", fw::UILayerLevel::Level2}};
};
}  // namespace bv

namespace bv::fw {

namespace {

// Optional script arguments are filled in by small lambdas: an intent left out becomes an empty
// LuaRef, and a flag left out becomes false.
void addUIManager(LuaBindingSet& set) {
    set.addEnum<UILayerType>("Layer types of panel registrations (UIManager.RegisterPanel).");
    set.addEnum<UILayerLevel>("Sorting levels of the layer types.");
    // OpenPanel, OverPanel, FloatPanel, TopPanel and FixedPanel all make the same OpenPanel call.
    // The name a script picks does not choose the layer; the type comes from the panel's
    // registration. A change to how panels open must therefore keep the five entries alike.
    KeepStaticMembers(set.addClass<UIManager>("UIManager"))
        .base<Manager>()
        .doc("Full-screen panels: registration, open/close, back stack, floating panels, sorting orders.")
        .method<[](UIManager& m, const std::string& module, const std::string& name, UILayerType type, std::optional<bool> repeat) {
            // Without the fourth argument the panel is registered as not repeatable.
            m.RegisterPanel(module, name, type, repeat.value_or(false));
        }>("RegisterPanel", {"module", "name", "layerType", "canRepeat"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) { m.OpenPanel(name, intent.value_or(LuaRef{})); }>(
            "OpenPanel", {"name", "intent"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) { m.OpenPanel(name, intent.value_or(LuaRef{})); }>(
            "OverPanel", {"name", "intent"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) { m.OpenPanel(name, intent.value_or(LuaRef{})); }>(
            "FloatPanel", {"name", "intent"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) { m.OpenPanel(name, intent.value_or(LuaRef{})); }>(
            "TopPanel", {"name", "intent"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) { m.OpenPanel(name, intent.value_or(LuaRef{})); }>(
            "FixedPanel", {"name", "intent"})
        .method<[](UIManager& m, const std::string& name, std::optional<bool> all) { m.ClosePanel(name, all.value_or(false)); }>(
            "ClosePanel", {"panelName", "removeAll"})
        .method<&UIManager::BackPanel>("BackPanel")
        .method<&UIManager::BackPanelTo>("BackPanelTo", {"name"})
        .method<[](UIManager& m, const std::string& name, std::optional<LuaRef> intent) {
            // Takes the same optional intent as the open calls, whereas BackFloatLayer takes only
            // the panel's name.
            m.TopFloatLayer(name, intent.value_or(LuaRef{}));
        }>("TopFloatLayer", {"panelName", "intent"})
        .method<&UIManager::BackFloatLayer>("BackFloatLayer", {"panelName"})
        .method<&UIManager::IsPanelOpen>("IsPanelOpen", {"name"})
        .method<&UIManager::TopPanelName>("TopPanelName", {"type"})
        .method<&UIManager::GetPanelResourceName>("GetPanelResourceName", {"panel"})
        .method<&UIManager::SortPanelLayer>("SortPanelLayer")
        .method<&UIManager::ReleaseAllPanel>("ReleaseAllPanel")
        .method<&UIManager::BindUIControl>("BindUIControl")
        .property<[](const UIManager& m) { return m.UICamera(); }>("UICamera")
        .property<[](const UIManager& m) { return m.UIRoot(); }>("UIRoot")
        .staticProperty<[] { return UIManager::UIPanelSpacing; }, [](int v) { UIManager::UIPanelSpacing = v; }>("UIPanelSpacing")
        .staticProperty<[] { return UIManager::UIFloatSpacing; }, [](int v) { UIManager::UIFloatSpacing = v; }>("UIFloatSpacing")
        .staticProperty<[] { return std::vector<int>(UIManager::UILayerLevelBaseSpacing.begin(), UIManager::UILayerLevelBaseSpacing.end()); },
                        [](std::vector<int> v) {
                            // The size is tested before the first write, so a refused table leaves
                            // all three spacings unchanged: { 0, 100 } raises the error and alters
                            // nothing. The getter returns a copy, so a script that wants to change
                            // one number has to assign the whole table back.
                            if (v.size() != 3) throw LuaScriptError("UILayerLevelBaseSpacing takes three numbers");
                            for (size_t i = 0; i < 3; ++i) UIManager::UILayerLevelBaseSpacing[i] = v[i];
                        }>("UILayerLevelBaseSpacing")
        .staticProperty<[] { return UIManager::DefaultScreenWidth; }, [](int v) { UIManager::DefaultScreenWidth = v; }>("DefaultScreenWidth")
        .staticProperty<[] { return UIManager::DefaultScreenHeight; }, [](int v) { UIManager::DefaultScreenHeight = v; }>("DefaultScreenHeight")
        .staticProperty<[] { return UIManager::ScreenFixedK; }, [](float v) { UIManager::ScreenFixedK = v; }>("ScreenFixedK");
}

// View is added first because Panel and Widget name it as their base. Scripts may set the module
// and view names, but handle and the two state flags have no setter: they are changed by the
// lifecycle steps alone, and CallScript relies on handle matching a live script object. The names
// are read when the script object is made, so setting them later does not replace an object that
// already exists.
void addViews(LuaBindingSet& set) {
    set.addClass<View>("View")
        .base<Behaviour>()
        .doc("A script-driven piece of UI; its script object lives at Game/<moduleName>/<viewName>.")
        .property<[](const View& v) { return v.parentView.get(); }, [](View& v, View* p) { v.parentView = Handle<View>(p); }>("parentView")
        .field<&View::moduleName>("moduleName")
        .field<&View::viewName>("viewName")
        .property<[](const View& v) { return v.handle; }>("handle")
        .property<&View::isInited>("isInited")
        .property<&View::isProcessing>("isProcessing")
        .method<[](View& v) { v.UpdateSortLayer(); }>("UpdateSortLayer");
    // The methods are called through lambdas on a Panel reference, so a derived panel's override
    // runs where the method is virtual. The two end steps are exported next to ReopenView, so a
    // script can call them directly.
    set.addClass<Panel>("Panel")
        .base<View>()
        .method<[](Panel& p) { p.ReopenView(); }>("ReopenView")
        .method<[](Panel& p) { p.OnCloseViewEnd(); }>("OnCloseViewEnd")
        .method<[](Panel& p) { p.OnDestroyViewEnd(); }>("OnDestroyViewEnd")
        .property<&Panel::isVisible>("isVisible");
    // Init and Open take no arguments from scripts and pass an empty ViewArgs on. OnCloseViewEnd
    // calls the script's CloseView and ends the processing state, but leaves the object active;
    // only Close deactivates it. A script must not call OnCloseViewEnd from its own CloseView, as
    // the two would call each other without end.
    set.addClass<Widget>("Widget")
        .base<View>()
        .method<&Widget::Init>("Init")
        .method<&Widget::Open>("Open")
        .method<&Widget::Close>("Close")
        .method<&Widget::Destroy>("Destroy")
        .method<[](Widget& w) { w.OnCloseViewEnd(); }>("OnCloseViewEnd");
    // The three settings are plain members: writing relativeOrder does not itself call
    // SetOrderDefault. A script that changes it should call that method, or UpdateSortLayer on a
    // view above, which does so for all layers below it. currentOrder can only be read.
    set.addClass<UILayer>("UILayer")
        .base<Behaviour>()
        .field<&UILayer::relativeOrder>("relativeOrder")
        .field<&UILayer::autoSet>("autoSet")
        .field<&UILayer::followUILayer>("followUILayer")
        .property<&UILayer::currentOrder>("currentOrder")
        .method<&UILayer::SetOrder>("SetOrder", {"baseOrder"})
        .method<&UILayer::SetOrderDefault>("SetOrderDefault");
    // Works like UILayer for scripts, with a layer and a scale of its own. UpdateSortLayer on a
    // view reaches these components after the layers, so an effect is set once the layers around
    // it have their new orders.
    set.addClass<EffectSortOrder>("EffectSortOrder")
        .base<Behaviour>()
        .field<&EffectSortOrder::relativeOrder>("relativeOrder")
        .field<&EffectSortOrder::layer>("layer")
        .field<&EffectSortOrder::autoSet>("autoSet")
        .field<&EffectSortOrder::followUILayer>("followUILayer")
        .field<&EffectSortOrder::scale>("scale")
        .property<&EffectSortOrder::currentOrder>("currentOrder")
        .method<&EffectSortOrder::SetOrder>("SetOrder", {"order"})
        .method<&EffectSortOrder::SetOrderDefault>("SetOrderDefault");
}

}  // namespace

// Built once on the first call and shared afterwards. The script types UIManager, View, Panel and
// Widget come from this one set, so another set that derives from them has to call this function
// first.
const LuaBindingSet& UiPanelLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        EngineTypeLuaBindings();
        CoreLuaBindings();
        LuaBindingSet s;
        // Adds the layer enums together with the manager whose methods take them.
        addUIManager(s);
        addViews(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
