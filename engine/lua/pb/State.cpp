/*
 * Manages pb states as Lua userdata and ties the schema's C++ pointers to strings that Lua keeps
 * alive. NewState builds the State inside the userdata and gives it an environment table, where
 * intern and lookup store strings so that their addresses can serve as keys. The current state
 * sits in the registry under the address of g_CurrentKey. Stack indexes passed to the State
 * methods must be absolute, because values are pushed before an index is used again.
 */
#include "engine/lua/pb/State.h"

#include <new>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace bv::pb {

namespace {

char g_CurrentKey;
const char* const kStateMeta = "pb.State";

int State_gc(lua_State* L) {
    auto* s = (State*)luaL_checkudata(L, 1, kStateMeta);
    // Runs only the destructor, because Lua owns and frees the memory block.
    s->~State();
    return 0;
}

int State_tostring(lua_State* L) {
    lua_pushfstring(L, "pb.State: %p", lua_touserdata(L, 1));
    return 1;
}

// Returns the previous current state to the script; if there was none, PushCurrentState creates
// one first.
int State_setdefault(lua_State* L) {
    CheckState(L, 1);
    PushCurrentState(L);
    lua_pushvalue(L, 1);
    SetCurrentState(L, lua_gettop(L));
    lua_pop(L, 1);
    return 1;
}

void NewEnv(lua_State* L) {
    lua_createtable(L, 7, 0);
    for (int i = kEnvAnchors; i <= kEnvEncHooks; ++i) {
        lua_newtable(L);
        lua_rawseti(L, -2, i);
    }
    lua_newtable(L);
    lua_rawseti(L, -2, kEnvNames);
}

}  // namespace

State* NewState(lua_State* L) {
    void* mem = lua_newuserdata(L, sizeof(State));
    State* s = new (mem) State();
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, State_gc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, State_tostring);
        lua_setfield(L, -2, "__tostring");
        lua_newtable(L);
        lua_pushcfunction(L, State_setdefault);
        lua_setfield(L, -2, "setdefault");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
    NewEnv(L);
    lua_setfenv(L, -2);
    return s;
}

State* CheckState(lua_State* L, int idx) { return (State*)luaL_checkudata(L, idx, kStateMeta); }

State* PushCurrentState(lua_State* L) {
    lua_pushlightuserdata(L, &g_CurrentKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isuserdata(L, -1)) return (State*)lua_touserdata(L, -1);
    lua_pop(L, 1);
    State* s = NewState(L);
    lua_pushlightuserdata(L, &g_CurrentKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return s;
}

void PushCurrentOrNil(lua_State* L) {
    lua_pushlightuserdata(L, &g_CurrentKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void SetCurrentState(lua_State* L, int idx) {
    lua_pushlightuserdata(L, &g_CurrentKey);
    lua_pushvalue(L, idx);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushEnv(lua_State* L, int stateIdx, int slot) {
    lua_getfenv(L, stateIdx);
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
}

const char* State::intern(lua_State* L, int stateIdx, std::string_view s, int* ref) {
    PushEnv(L, stateIdx, kEnvAnchors);
    lua_pushlstring(L, s.data(), s.size());
    const char* p = lua_tostring(L, -1);
    if (ref) {
        // The next slot is the array length plus one: with 3 names stored, *ref becomes 4.
        PushEnv(L, stateIdx, kEnvNames);
        *ref = (int)lua_objlen(L, -1) + 1;
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, *ref);
        lua_pop(L, 1);
    }
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return p;
}

Type* State::lookup(lua_State* L, int stateIdx, int idx) {
    size_t len;
    const char* s = lua_tolstring(L, idx, &len);
    if (!s) return nullptr;
    // A cleared type is hidden but stays cached, since loading its name again revives the same
    // Type object.
    if (Type* t = m_Lookup.find(s)) return t->dead ? nullptr : t;
    Type* t = schema.findLive(std::string_view(s, len));
    if (t) {
        // Anchor the argument string so its address keeps naming this type.
        PushEnv(L, stateIdx, kEnvAnchors);
        lua_pushvalue(L, idx);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        m_Lookup.insert(s, t);
    }
    return t;
}

bool State::load(lua_State* L, int stateIdx, std::string_view data, size_t* pos) {
    // The callback captures L and stateIdx, which hold only for this call, so it is removed after
    // the load.
    schema.setInterner([this, L, stateIdx](std::string_view s, int* ref) { return intern(L, stateIdx, s, ref); });
    bool ok = schema.load(data, pos);
    schema.setInterner(nullptr);
    return ok;
}

void State::clearAll(lua_State* L, int stateIdx) {
    schema.clear();
    // The cached types went with the schema, and the new environment drops the anchors of the key
    // strings, so the cache has to go too.
    m_Lookup.clear();
    hasArrayMt = hasMapMt = false;
    NewEnv(L);
    lua_setfenv(L, stateIdx);
}

void State::clearType(lua_State* L, int stateIdx, Type* t) {
    schema.clearType(t);
    // These tables are keyed by the Type's address, which survives clearing, so entries left here
    // would be found again after a reload.
    for (int slot : {kEnvDefaults, kEnvHooks, kEnvEncHooks}) {
        PushEnv(L, stateIdx, slot);
        lua_pushlightuserdata(L, t);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
}

std::unique_ptr<Writer> State::takeWriter() {
    if (m_Spare.empty()) return std::make_unique<Writer>();
    auto w = std::move(m_Spare.back());
    m_Spare.pop_back();
    w->clear();
    return w;
}

void State::giveWriter(std::unique_ptr<Writer> w) {
    // Keeps at most 4 writers, each with a size below 1 << 20 = 1048576; the others are freed when
    // w goes out of scope.
    if (m_Spare.size() < 4 && w->size() < (1u << 20)) m_Spare.push_back(std::move(w));
}

}  // namespace bv::pb
