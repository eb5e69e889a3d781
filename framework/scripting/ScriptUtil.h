#pragma once
// Util.CallMethod, kept beside the Lua host it calls through: module + "." + func by
// LuaManager.CallFunction, nothing returned. Nothing happens while no LuaManager is registered.
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/App.h"
#include "framework/scripting/LuaManager.h"

namespace bv::fw {

struct ScriptUtil {
    template <class... A>
    static void CallMethod(std::string_view module, std::string_view func, A&&... args) {
        LuaManager* lua = App::luaManager();
        if (!lua) return;
        std::string name;
        name.reserve(module.size() + func.size() + 1);
        name.append(module).append(".").append(func);
        lua->CallFunction(name, std::forward<A>(args)...);
    }
};

}  // namespace bv::fw
