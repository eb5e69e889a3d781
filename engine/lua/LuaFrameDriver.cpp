#include "engine/lua/LuaFrameDriver.h"

#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskRunner.h"

namespace bv {

// Expects nargs arguments on the stack; calls the global when it is a function.
bool LuaFrameDriver::callGlobal(const char* name, int nargs) {
    lua_State* L = m_State->L();
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, nargs + 1);
        return false;
    }
    lua_insert(L, -(nargs + 1));
    std::string error;
    if (!LuaPCall(L, nargs, 0, &error)) {
        ++m_Errors;
        Log::Error(std::string("Lua ") + name + ": " + error);
        return false;
    }
    return true;
}

void LuaFrameDriver::update(float deltaTime, float unscaledDeltaTime) {
    if (!m_State->isOpen()) return;
    lua_State* L = m_State->L();
    lua_pushnumber(L, deltaTime);
    lua_pushnumber(L, unscaledDeltaTime);
    callGlobal("Update", 2);
    if (m_Tasks) m_Tasks->tick(deltaTime, unscaledDeltaTime);
}

void LuaFrameDriver::lateUpdate() {
    if (!m_State->isOpen()) return;
    callGlobal("LateUpdate", 0);
}

void LuaFrameDriver::fixedUpdate(float fixedDeltaTime) {
    if (!m_State->isOpen()) return;
    lua_pushnumber(m_State->L(), fixedDeltaTime);
    callGlobal("FixedUpdate", 1);
}

}  // namespace bv
