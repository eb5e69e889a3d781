#pragma once
// Enums are bound as global tables; scripts read them under their class as well
// (ScrollRect.MovementType.Clamped), which this installer arranges.
#include <string>

#include "engine/lua/LuaClass.h"

namespace bv::fw {

// Puts the enum table global under cls.name.
inline LuaInstallerDef NestEnum(const char* cls, const char* name, const char* global) {
    std::string c = cls, n = name, g = global;
    return {c + "." + n,
            [c, n, g](lua_State* L) {
                lua_getglobal(L, c.c_str());
                lua_pushstring(L, n.c_str());
                lua_getglobal(L, g.c_str());
                lua_rawset(L, -3);
                lua_pop(L, 1);
            },
            "---@type " + g + "\n" + c + "." + n + " = " + g + "\n"};
}

}  // namespace bv::fw
