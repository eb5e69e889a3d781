/*
 * Exposes a counter and a three-float vector to Lua through bare C API calls. OpenPlainLibrary has
 * to run first on a state, since it registers the metatables that PushPlainCounter and the vector
 * functions look up by name. A counter userdata holds only a pointer, so scripts change the
 * caller's own object, while a vector userdata holds the floats themselves.
 */
#include "bench/lua/PlainLua.h"

#include <cstring>

namespace bv::bench {

namespace {

const char* kCounter = "plain.Counter";
const char* kCounterProps = "plain.CounterProps";
const char* kVec = "plain.Vec";

// The userdata block stores a PlainCounter*, hence the extra dereference. A value with another
// metatable, kCounter included, raises a Lua error here instead of returning.
PlainCounter* checkCounter(lua_State* L, int i) {
    return *static_cast<PlainCounter**>(luaL_checkudata(L, i, kCounterProps));
}

int counterAddTable(lua_State* L) {
    PlainCounter* c = *static_cast<PlainCounter**>(luaL_checkudata(L, 1, kCounter));
    c->value += luaL_checknumber(L, 2);
    return 0;
}

int counterAdd(lua_State* L) {
    PlainCounter* c = checkCounter(L, 1);
    c->value += luaL_checknumber(L, 2);
    return 0;
}

// Property userdata: __index compares the key and falls back to the method table.
int counterIndex(lua_State* L) {
    PlainCounter* c = checkCounter(L, 1);
    const char* k = luaL_checkstring(L, 2);
    if (std::strcmp(k, "value") == 0) {
        lua_pushnumber(L, c->value);
        return 1;
    }
    // Upvalue 1 is the method table bound in OpenPlainLibrary; a key it lacks yields nil.
    lua_getfield(L, lua_upvalueindex(1), k);
    return 1;
}

int counterNewIndex(lua_State* L) {
    PlainCounter* c = checkCounter(L, 1);
    const char* k = luaL_checkstring(L, 2);
    if (std::strcmp(k, "value") == 0) {
        c->value = luaL_checknumber(L, 3);
        return 0;
    }
    return luaL_error(L, "no property %s", k);
}

PlainVec* checkVec(lua_State* L, int i) { return static_cast<PlainVec*>(luaL_checkudata(L, i, kVec)); }

// Missing or nil arguments become 0, so NewVec(1) gives (1, 0, 0).
int vecNew(lua_State* L) {
    auto* v = static_cast<PlainVec*>(lua_newuserdata(L, sizeof(PlainVec)));
    v->x = static_cast<float>(luaL_optnumber(L, 1, 0));
    v->y = static_cast<float>(luaL_optnumber(L, 2, 0));
    v->z = static_cast<float>(luaL_optnumber(L, 3, 0));
    luaL_getmetatable(L, kVec);
    lua_setmetatable(L, -2);
    return 1;
}

// v -> v * 2 as a new userdata.
int vecTwice(lua_State* L) {
    PlainVec in = *checkVec(L, 1);
    auto* v = static_cast<PlainVec*>(lua_newuserdata(L, sizeof(PlainVec)));
    *v = {in.x * 2, in.y * 2, in.z * 2};
    luaL_getmetatable(L, kVec);
    lua_setmetatable(L, -2);
    return 1;
}

float field(lua_State* L, int t, const char* k) {
    lua_getfield(L, t, k);
    // Tests the actual type, so a numeric string such as "2" is rejected, not converted.
    if (lua_type(L, -1) != LUA_TNUMBER) luaL_error(L, "vector field %s is not a number", k);
    float f = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return f;
}

// The same round trip with a three-key table.
int tableTwice(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    float x = field(L, 1, "x"), y = field(L, 1, "y"), z = field(L, 1, "z");
    // Room for three hash entries up front, so filling in x, y and z does not grow the table.
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, x * 2);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y * 2);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, z * 2);
    lua_setfield(L, -2, "z");
    lua_getfield(L, LUA_REGISTRYINDEX, "plain.TableVec");
    lua_setmetatable(L, -2);
    return 1;
}

}  // namespace

void OpenPlainLibrary(lua_State* L) {
    // Counter as a method-table userdata (method calls) ...
    luaL_newmetatable(L, kCounter);
    lua_newtable(L);
    lua_pushcfunction(L, &counterAddTable);
    lua_setfield(L, -2, "Add");
    // Pops the method table into the metatable, so Lua finds Add by itself without calling a C
    // function.
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    // ... and the same userdata type with a C __index for the property.
    luaL_newmetatable(L, kCounterProps);
    lua_newtable(L);
    lua_pushcfunction(L, &counterAdd);
    lua_setfield(L, -2, "Add");
    // The closure takes the method table off the stack as its upvalue, leaving the metatable at -2
    // for the next line.
    lua_pushcclosure(L, &counterIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &counterNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);

    // Left empty: it serves only as the type tag that checkVec tests.
    luaL_newmetatable(L, kVec);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "plain.TableVec");

    lua_newtable(L);
    lua_pushcfunction(L, &vecNew);
    lua_setfield(L, -2, "NewVec");
    lua_pushcfunction(L, &vecTwice);
    lua_setfield(L, -2, "Twice");
    lua_pushcfunction(L, &tableTwice);
    lua_setfield(L, -2, "TableTwice");
    lua_setglobal(L, "Plain");
}

// Leaves one userdata on the stack. There is no __gc and Lua does not own c, so c must outlive
// every script use of it. With tableIndex true only Add is reachable and reading value gives nil;
// with false both work.
void PushPlainCounter(lua_State* L, PlainCounter* c, bool tableIndex) {
    *static_cast<PlainCounter**>(lua_newuserdata(L, sizeof(PlainCounter*))) = c;
    luaL_getmetatable(L, tableIndex ? kCounter : kCounterProps);
    lua_setmetatable(L, -2);
}

}  // namespace bv::bench
