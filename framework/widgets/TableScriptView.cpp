/*
 * Creates a script object by class name and passes view events to it, holding back the script's
 * OpenView until init is over when the object is active.
 */
#include "framework/widgets/TableScriptView.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

void TableScriptView::MakeScriptObject() {
    // Stays 0 when there is no class name or no Lua manager.
    handle = 0;
    if (viewName.empty()) return;
    if (LuaManager* lua = Lua()) handle = lua->InitializeLuaObject(viewName);
}

void TableScriptView::FinishInit() {
    CallScript("InitView", gameObject());
    NotifyInitOver();
}

void TableScriptView::OpenView(const ViewArgs&) {
    if (gameObject()->activeInHierarchy() && !isInited()) {
        StartTask(this, OpenWhenInited());
        return;
    }
    CallScript("OpenView");
}

Task TableScriptView::OpenWhenInited() {
    while (!isInited()) co_await EndOfFrame{};
    CallScript("OpenView");
}

void TableScriptView::DestroyView() {
    CallScript("DestroyView");
    View::DestroyView();
}

}  // namespace bv::fw
