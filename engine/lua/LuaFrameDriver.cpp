/*
 * Runs the script side of a frame: each entry point pushes its times and hands them to callGlobal,
 * which calls the named global protected and counts failures. The driver retains the VM's life
 * record, so isAlive can still be asked after the VM has closed.
 */
#include "engine/lua/LuaFrameDriver.h"

#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskRunner.h"

namespace bv {

LuaFrameDriver::LuaFrameDriver(LuaState& state, LuaTaskRunner* tasks) : m_Life(state.life()), m_Tasks(tasks) {
    m_Life->retain();
}

LuaFrameDriver::~LuaFrameDriver() { m_Life->release(); }

// Expects nargs arguments on the stack; calls the global when it is a function.
bool LuaFrameDriver::callGlobal(const char* name, int nargs) {
    lua_State* L = m_Life->state();
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        // An undefined hook is not an error; the arguments and the value just fetched are dropped
        // together.
        lua_pop(L, nargs + 1);
        return false;
    }
    // The function was pushed last but must lie below its arguments: with nargs 2 it moves from -1
    // to -3.
    lua_insert(L, -(nargs + 1));
    std::string error;
    if (!LuaPCall(m_Life, L, nargs, 0, &error)) {
        ++m_Errors;
        m_Life->reportError(std::string("Lua ") + name + ": " + error);
        return false;
    }
    return true;
}

void LuaFrameDriver::update(float deltaTime, float unscaledDeltaTime) {
    LuaVmHold hold(m_Life);
    if (!m_Life->isAlive()) return;
    lua_State* L = m_Life->state();
    lua_pushnumber(L, deltaTime);
    lua_pushnumber(L, unscaledDeltaTime);
    callGlobal("Update", 2);
    if (m_Tasks && m_Life->isAlive()) m_Tasks->tick(deltaTime, unscaledDeltaTime);
}

void LuaFrameDriver::lateUpdate() {
    if (!m_Life->isAlive()) return;
    callGlobal("LateUpdate", 0);
}

void LuaFrameDriver::fixedUpdate(float fixedDeltaTime) {
    if (!m_Life->isAlive()) return;
    lua_pushnumber(m_Life->state(), fixedDeltaTime);
    callGlobal("FixedUpdate", 1);
}

}  // namespace bv
