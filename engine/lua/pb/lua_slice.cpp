// The "pb.slice" module: read-only views (pb.Slice) over bytes with a stack of levels.
#include <new>

#include "engine/lua/pb/Format.h"
#include "engine/lua/pb/LuaHelpers.h"
#include "engine/lua/pb/pb.h"

using namespace bv::pb;

namespace {

LuaSlice* CheckSlice(lua_State* L, int idx) {
    LuaSlice* s = TestSlice(L, idx);
    if (!s) luaL_typerror(L, idx, kSliceMeta);
    return s;
}

// Binds slice `self` to the data at `idx` (bytes i..j of it). The viewed bytes always live
// in a Lua string kept in the slice's environment, so buffers are copied.
void Bind(lua_State* L, int self, LuaSlice* s, int idx, int i, int j) {
    // Each branch leaves one value on the Lua stack, either the other slice's environment or the
    // string holding the bytes, and the code after the range check relies on it.
    std::string_view data;
    if (LuaSlice* other = TestSlice(L, idx)) {
        auto& v = other->cur();
        data = std::string_view(v.pos, (size_t)(v.end - v.pos));
        lua_getfenv(L, idx);
        // Taking over the other slice's base keeps reported offsets relative to the whole string.
        s->base = other->base;
    } else if (LuaBuffer* b = TestBuffer(L, idx)) {
        lua_pushlstring(L, b->w.data(), b->w.size());
        data = std::string_view(lua_tostring(L, -1), b->w.size());
        s->base = data.data();
    } else {
        data = CheckData(L, idx);
        lua_pushvalue(L, idx);
        s->base = data.data();
    }
    size_t from, to;
    CheckRange(L, i, j, data.size(), &from, &to);
    // The environment of a userdata must be a table.
    lua_createtable(L, 1, 0);
    // Slides the new environment under the pushed value. If that value is another slice's
    // environment, its entry 1 takes its place, so both slices hold the string itself and neither
    // needs the other alive.
    lua_insert(L, -2);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        lua_remove(L, -2);
    }
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, self);
    // The data view was copied out above, so a slice can be rebound to its own bytes although its
    // old levels go here.
    s->levels.clear();
    const char* start = data.data() + from;
    s->levels.push_back({start, start, data.data() + to});
}

// Leaves one zero-length level rather than none, since other functions call cur() without looking
// at the depth.
void Empty(lua_State* L, int self, LuaSlice* s) {
    lua_newtable(L);
    lua_setfenv(L, self);
    s->base = "";
    s->levels.assign(1, {s->base, s->base, s->base});
}

int Lslice_new(lua_State* L) {
    lua_settop(L, 3);
    void* mem = lua_newuserdata(L, sizeof(LuaSlice));
    LuaSlice* s = new (mem) LuaSlice();
    // The metatable goes on before Bind, which can raise an error; the collector then still finds
    // __gc and destroys the levels.
    luaL_getmetatable(L, kSliceMeta);
    lua_setmetatable(L, -2);
    int self = lua_gettop(L);
    if (lua_isnoneornil(L, 1))
        Empty(L, self, s);
    else
        Bind(L, self, s, 1, 2, 3);
    lua_settop(L, self);
    return 1;
}

int Lslice_call(lua_State* L) {
    // Lua passes the called module table first; without it the arguments match those of new.
    lua_remove(L, 1);
    return Lslice_new(L);
}

int Lslice_gc(lua_State* L) {
    // Lua frees only the userdata block, so the destructor has to release what levels owns.
    if (LuaSlice* s = TestSlice(L, 1)) s->~LuaSlice();
    return 0;
}

int Lslice_len(lua_State* L) {
    auto& v = CheckSlice(L, 1)->cur();
    lua_pushinteger(L, (lua_Integer)(v.end - v.pos));
    return 1;
}

int Lslice_tostring(lua_State* L) {
    lua_pushfstring(L, "pb.Slice: %p", (void*)CheckSlice(L, 1));
    return 1;
}

int Lslice_reset(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    lua_settop(L, 4);
    if (lua_isnoneornil(L, 2)) {
        Empty(L, 1, s);
    } else {
        lua_pushvalue(L, 2);  // keep the data alive while the old environment goes
        Bind(L, 1, s, 2, 3, 4);
    }
    lua_settop(L, 1);
    return 1;
}

int Lslice_level(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    lua_Integer depth = (lua_Integer)s->levels.size();
    if (lua_isnoneornil(L, 2)) {
        lua_pushinteger(L, depth);
        return 1;
    }
    lua_Integer n = luaL_checkinteger(L, 2);
    // Negative n counts from the innermost level: at depth 3, -1 is level 3 and -3 is level 1,
    // while -4 becomes 0 and returns nothing.
    if (n < 0) n = depth + n + 1;
    if (n < 1 || n > depth) return 0;
    auto& v = s->levels[(size_t)n - 1];
    // An unread view of bytes 2..4 has start at base + 1 and end at base + 4, which gives 2, 2, 4.
    // The end is exclusive, so it needs no + 1 to name the last byte.
    lua_pushinteger(L, (lua_Integer)(v.pos - s->base) + 1);
    lua_pushinteger(L, (lua_Integer)(v.start - s->base) + 1);
    lua_pushinteger(L, (lua_Integer)(v.end - s->base));
    return 3;
}

int Lslice_enter(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    LuaSlice::View& cur = s->cur();
    if (lua_isnoneornil(L, 2)) {
        Reader r(cur.pos, cur.end);
        Reader sub;
        uint64_t len;
        if (r.readBytes(&sub, &len) != 1)
            luaL_error(L, "bytes wireformat expected at offset %d", (int)(cur.pos - s->base) + 1);
        // Moves the parent past the field, so reading resumes behind it after leave. This must
        // precede push_back, which may reallocate levels and leave cur dangling.
        cur.pos = r.p;
        s->levels.push_back({sub.p, sub.p, sub.end});
    } else {
        size_t from, to;
        // The range counts from the unread bytes and the parent's pos stays put, so after leave
        // the same bytes can be read again.
        CheckRange(L, 2, 3, (size_t)(cur.end - cur.pos), &from, &to);
        const char* start = cur.pos + from;
        s->levels.push_back({start, start, cur.pos + to});
    }
    lua_settop(L, 1);
    return 1;
}

int Lslice_leave(lua_State* L) {
    LuaSlice* s = CheckSlice(L, 1);
    lua_Integer n = luaL_optinteger(L, 2, 1);
    lua_Integer depth = (lua_Integer)s->levels.size();
    if (n > depth) luaL_error(L, "level (%d) exceed max level %d", (int)n, (int)depth);
    // The outermost level stays: at depth 3, leave(3) passes the check but pops two levels and
    // returns 1. A negative n pops nothing.
    for (lua_Integer i = 0; i < n && s->levels.size() > 1; ++i) s->levels.pop_back();
    lua_settop(L, 1);
    lua_pushinteger(L, (lua_Integer)s->levels.size());
    return 2;
}

int Lslice_unpack(lua_State* L) {
    if (LuaSlice* s = TestSlice(L, 1)) {
        const char* fmt = luaL_checkstring(L, 2);
        return UnpackFormat(L, s->cur(), s->base, fmt, 3);
    }
    std::string_view data = CheckData(L, 1);
    const char* fmt = luaL_checkstring(L, 2);
    LuaSlice::View v{data.data(), data.data(), data.data() + data.size()};
    return UnpackFormat(L, v, data.data(), fmt, 3);
}

// The result points into the string held by the slice at index 1, so it must be used while that
// slice is still bound to it. The slice's position does not move.
std::string_view Ranged(lua_State* L) {
    auto& v = CheckSlice(L, 1)->cur();
    std::string_view data(v.pos, (size_t)(v.end - v.pos));
    size_t from, to;
    CheckRange(L, 2, 3, data.size(), &from, &to);
    return data.substr(from, to - from);
}

int Lslice_result(lua_State* L) {
    std::string_view v = Ranged(L);
    lua_pushlstring(L, v.data(), v.size());
    return 1;
}
int Lslice_tohex(lua_State* L) {
    PushHex(L, Ranged(L));
    return 1;
}
int Lslice_fromhex(lua_State* L) {
    PushFromHex(L, Ranged(L));
    return 1;
}

const luaL_Reg kSliceFuncs[] = {
    {"new", Lslice_new},       {"reset", Lslice_reset},   {"delete", Lslice_reset}, {"level", Lslice_level},
    {"enter", Lslice_enter},   {"leave", Lslice_leave},   {"unpack", Lslice_unpack}, {"result", Lslice_result},
    {"tohex", Lslice_tohex},   {"fromhex", Lslice_fromhex}, {"__gc", Lslice_gc},    {"__len", Lslice_len},
    {"__tostring", Lslice_tostring}, {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb_slice(lua_State* L) {
    luaL_getmetatable(L, kSliceMeta);
    if (lua_istable(L, -1)) return 1;
    lua_pop(L, 1);
    luaL_newmetatable(L, kSliceMeta);
    luaL_register(L, nullptr, kSliceFuncs);
    // One table is module, metatable and method table at once, hence the __index to itself; __call
    // needs a further metatable to make the module callable.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, Lslice_call);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    return 1;
}
