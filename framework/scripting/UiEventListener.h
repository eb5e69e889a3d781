#pragma once
// A script (table, function) pair as a listener of a control's event; the id removes it. Scripts
// get a Lua error for a missing function rather than a listener that never calls.
#include <memory>
#include <optional>

#include "engine/ui/UiEvent.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

template <class... A>
int ListenFromScript(UiEvent<A...>& event, const std::optional<LuaRef>& self, const std::optional<LuaRef>& func) {
    auto cb = std::make_shared<LuaCallback>(ScriptCallback(self, func));
    if (!cb->IsValid()) throw LuaScriptError("expected a function to call");
    return event.AddListener([cb](A... args) { cb->Call(args...); });
}

}  // namespace bv::fw
