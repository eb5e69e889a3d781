#pragma once
// Base of every script-driven piece of UI: names a script class by module and view name, makes one
// script object for itself at init and forwards its lifecycle steps to functions of that object.
// Panels (full-screen, driven by the UI manager) and widgets (inside panels, driven by scripts)
// derive from it.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaRef.h"

namespace bv::fw {

class LuaManager;

// The arguments of a lifecycle step: script values (the intent table) or a flag.
struct ViewArgs {
    std::vector<LuaRef> values;
    bool canRepeat = false;
    LuaRef first() const { return values.empty() ? LuaRef() : values.front(); }
};

class View : public Behaviour {
public:
    std::string_view typeName() const override { return "View"; }

    virtual void InitView(const ViewArgs& args) {}
    virtual void OpenView(const ViewArgs& args) {}
    virtual void CloseView() {}
    virtual void DestroyView() { handle = 0; }
    virtual void UpdateSortLayer();
    virtual void NotifyInitOver();
    virtual void NotifyChildrenInitOver();
    virtual bool CheckChildrenInitOver() const;

    bool isInited() const { return m_isInited && m_ScriptStarted; }
    bool isProcessing() const { return m_isProcessing; }
    bool hasScript() const { return !moduleName.empty() && !viewName.empty(); }

    void Update() override;

    Handle<View> parentView;
    std::string moduleName;
    std::string viewName;
    int handle = 0;
    bool m_isInited = false;
    bool m_ScriptStarted = false;
    bool m_isProcessing = false;

protected:
    explicit View(uint8_t updateFlags = kUpdate) : Behaviour(updateFlags) {}
    // require "Game/<module>/<view>" and make the script object; handle stays 0 without a script.
    void CreateScriptObject();
    // CallObjectFunction(handle, name, ...) while the handle is positive.
    template <class... A>
    void CallScript(std::string_view name, A&&... args);
    static LuaManager* Lua();
};

}  // namespace bv::fw

#include "framework/scripting/LuaManager.h"

namespace bv::fw {

template <class... A>
void View::CallScript(std::string_view name, A&&... args) {
    if (handle <= 0) return;
    if (LuaManager* lua = Lua()) lua->CallObjectFunction(handle, name, std::forward<A>(args)...);
}

}  // namespace bv::fw
