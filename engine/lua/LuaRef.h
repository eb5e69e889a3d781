#pragma once
// A value held in the VM's registry. Copies take their own reference; destruction releases it;
// once the VM has closed a reference is empty and releasing it does nothing.
#include <lua.hpp>

#include "engine/lua/LuaVm.h"

namespace bv {

class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at idx (the stack is left unchanged). nil gives an empty reference.
    LuaRef(lua_State* L, int idx);
    // Pops the top value into a new reference.
    static LuaRef Pop(lua_State* L);

    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(const LuaRef& other);
    LuaRef& operator=(LuaRef&& other) noexcept;
    ~LuaRef() { reset(); }

    void reset();
    // True while the reference holds a value and its VM is open.
    bool isValid() const { return m_Ref != LUA_NOREF && m_Life && m_Life->isAlive(); }
    explicit operator bool() const { return isValid(); }
    int type() const;
    bool isFunction() const { return type() == LUA_TFUNCTION; }
    bool isTable() const { return type() == LUA_TTABLE; }

    // Pushes the value (nil when invalid) onto L, which must belong to the same VM.
    void push(lua_State* L) const;
    // The VM's main state, or null once it closed.
    lua_State* state() const { return m_Life ? m_Life->state() : nullptr; }
    int registryIndex() const { return m_Ref; }
    LuaVmLife* life() const { return m_Life; }

    bool operator==(const LuaRef& other) const;

private:
    LuaVmLife* m_Life = nullptr;
    int m_Ref = LUA_NOREF;
};

}  // namespace bv
