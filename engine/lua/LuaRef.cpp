/*
 * Ties C++ references to Lua values to the lifetime of their VM. A LuaVmLife record, found through
 * the registry, is shared by reference count and tells each LuaRef whether the VM is still open. A
 * LuaRef pairs that record with a registry slot of its own. Holds on the record postpone queued
 * work, such as closing the VM, until the last one ends.
 */
#include "engine/lua/LuaRef.h"

#include "engine/core/Log.h"

#include <string>
#include <utility>

namespace bv {

namespace {
// Only its address is used, as a registry key that cannot clash with the integer slots of
// luaL_ref.
char kLifeKey;
}

LuaVmLife* LuaVmLife::Create(lua_State* L) {
    auto* life = new LuaVmLife(L);
    lua_pushlightuserdata(L, &kLifeKey);
    lua_pushlightuserdata(L, life);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return life;
}

LuaVmLife* LuaVmLife::From(lua_State* L) {
    lua_pushlightuserdata(L, &kLifeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // A VM without a record yields null here, since the lookup gives nil.
    auto* life = static_cast<LuaVmLife*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return life;
}

void LuaVmLife::reportError(const std::string& text) const {
    if (errorSink)
        errorSink(text);
    else
        Log::Error(text);
}

void LuaVmLife::runWhenIdle(std::function<void()> fn) {
    if (m_Holds == 0) {
        fn();
        return;
    }
    m_WhenIdle.push_back(std::move(fn));
}

void LuaVmLife::unhold() {
    if (--m_Holds == 0 && !m_WhenIdle.empty()) {
        // Run as if held, so a closer that calls back into the VM queues instead of recursing.
        ++m_Holds;
        // Indexed, with each function moved out first, because fn may append to the vector and
        // relocate its elements. Work queued that way still runs in this pass.
        for (size_t i = 0; i < m_WhenIdle.size(); ++i) {
            auto fn = std::move(m_WhenIdle[i]);
            fn();
        }
        m_WhenIdle.clear();
        --m_Holds;
    }
    release();
}

const char* LuaDepthMessage() {
    static const std::string text =
        "calls from the host into Lua nest more than " + std::to_string(LuaVmLife::kMaxCallDepth) + " deep";
    return text.c_str();
}

LuaRef::LuaRef(lua_State* L, int idx) {
    // luaL_ref would answer LUA_REFNIL for nil, which isValid would count as a held value.
    if (lua_isnoneornil(L, idx)) return;
    m_Life = LuaVmLife::From(L);
    if (!m_Life) return;
    m_Life->retain();
    lua_pushvalue(L, idx);
    m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef LuaRef::Pop(lua_State* L) {
    LuaRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
}

LuaRef::LuaRef(const LuaRef& other) {
    if (!other.isValid()) return;
    lua_State* L = other.m_Life->state();
    m_Life = other.m_Life;
    m_Life->retain();
    // The copy gets a second slot for the same value; sharing the number would free one slot
    // twice.
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_Ref);
    m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : m_Life(std::exchange(other.m_Life, nullptr)), m_Ref(std::exchange(other.m_Ref, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(const LuaRef& other) {
    if (this != &other) {
        LuaRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        reset();
        m_Life = std::exchange(other.m_Life, nullptr);
        m_Ref = std::exchange(other.m_Ref, LUA_NOREF);
    }
    return *this;
}

void LuaRef::reset() {
    if (!m_Life) return;
    // Once the VM has closed its registry is gone too, so only the count on the record is given
    // back.
    if (m_Life->isAlive() && m_Ref != LUA_NOREF) luaL_unref(m_Life->state(), LUA_REGISTRYINDEX, m_Ref);
    m_Life->release();
    m_Life = nullptr;
    m_Ref = LUA_NOREF;
}

int LuaRef::type() const {
    if (!isValid()) return LUA_TNIL;
    lua_State* L = m_Life->state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

void LuaRef::push(lua_State* L) const {
    if (isValid())
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
    else
        lua_pushnil(L);
}

bool LuaRef::operator==(const LuaRef& other) const {
    // Two empty references are equal, and an empty one differs from any held value. Held values
    // compare raw, so no __eq metamethod runs.
    if (!isValid() || !other.isValid()) return isValid() == other.isValid();
    lua_State* L = m_Life->state();
    push(L);
    other.push(L);
    bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

}  // namespace bv
