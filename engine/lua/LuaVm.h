#pragma once
// Liveness record of one VM, shared by everything that may outlive it (references, delegates).
// Counted without atomics: the VM and all its references belong to the main thread.
#include <lua.hpp>

namespace bv {

class LuaVmLife {
public:
    // Creates the record and anchors it in L's registry so From() finds it.
    static LuaVmLife* Create(lua_State* L);
    // The record of the VM that L belongs to, or null when the VM was not made by LuaState.
    static LuaVmLife* From(lua_State* L);

    lua_State* state() const { return m_State; }
    bool isAlive() const { return m_State != nullptr; }

    void retain() { ++m_Refs; }
    void release() {
        if (--m_Refs == 0) delete this;
    }
    // Registry reference of the traceback message handler used by every protected call.
    int tracebackRef = LUA_NOREF;

    // Called once when the VM closes; the record stays until the last holder lets go.
    void markClosed() { m_State = nullptr; }

private:
    explicit LuaVmLife(lua_State* L) : m_State(L) {}
    lua_State* m_State;
    int m_Refs = 1;
};

}  // namespace bv
