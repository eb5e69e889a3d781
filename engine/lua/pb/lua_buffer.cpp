// The "pb.buffer" module: growable byte buffers (pb.Buffer) with pack formats.
#include <new>

#include "engine/lua/pb/Format.h"
#include "engine/lua/pb/LuaHelpers.h"
#include "engine/lua/pb/pb.h"

using namespace bv::pb;

namespace {

// Gives Lua scripts a growable byte buffer held in a userdata, with the bytes kept in a Writer.
// CheckBuffer raises a type error for a wrong argument, while TestBuffer lets pack and __gc carry
// on without a buffer. Methods that add bytes append to the Writer; result, tohex and fromhex read
// a range of it through Ranged. luaopen_pb_buffer registers one table that is metatable, method
// index and module at once.
LuaBuffer* CheckBuffer(lua_State* L, int idx) {
    LuaBuffer* b = TestBuffer(L, idx);
    if (!b) luaL_typerror(L, idx, kBufferMeta);
    return b;
}

void AppendArgs(lua_State* L, Writer& w, int from) {
    int top = lua_gettop(L);
    for (int i = from; i <= top; ++i) {
        std::string_view s = CheckData(L, i);
        w.addBytes(s.data(), s.size());
    }
}

int Lbuf_new(lua_State* L) {
    int from = 1;
    void* mem = lua_newuserdata(L, sizeof(LuaBuffer));
    // Constructed before the metatable is attached, so __gc cannot meet a raw block if a later
    // argument raises.
    LuaBuffer* b = new (mem) LuaBuffer();
    luaL_getmetatable(L, kBufferMeta);
    lua_setmetatable(L, -2);
    int self = lua_gettop(L);
    int top = self - 1;
    for (int i = from; i <= top; ++i) {
        std::string_view s = CheckData(L, i);
        b->w.addBytes(s.data(), s.size());
    }
    lua_pushvalue(L, self);
    return 1;
}

int Lbuf_gc(lua_State* L) {
    // Lua frees the userdata block itself; the destructor frees the malloc'd bytes.
    if (LuaBuffer* b = TestBuffer(L, 1)) b->~LuaBuffer();
    return 0;
}

int Lbuf_len(lua_State* L) {
    lua_pushinteger(L, (lua_Integer)CheckBuffer(L, 1)->w.size());
    return 1;
}

int Lbuf_tostring(lua_State* L) {
    lua_pushfstring(L, "pb.Buffer: %p", (void*)CheckBuffer(L, 1));
    return 1;
}

int Lbuf_reset(lua_State* L) {
    LuaBuffer* b = CheckBuffer(L, 1);
    // Arguments may view this buffer, so collect them before clearing.
    Writer tmp;
    // With "ab" in the buffer, b:reset(b, "x") leaves "abx".
    AppendArgs(L, tmp, 2);
    b->w.clear();
    b->w.addBytes(tmp.data(), tmp.size());
    lua_settop(L, 1);
    return 1;
}

int Lbuf_delete(lua_State* L) {
    CheckBuffer(L, 1)->w.release();
    return 0;
}

// With a buffer first, values start at argument 3 and are appended to it; otherwise the format is
// argument 1 and the result is a new string.
int Lbuf_pack(lua_State* L) {
    if (LuaBuffer* b = TestBuffer(L, 1)) {
        const char* fmt = luaL_checkstring(L, 2);
        PackFormat(L, b->w, fmt, 3);
        lua_settop(L, 1);
        return 1;
    }
    const char* fmt = luaL_checkstring(L, 1);
    Writer w;
    PackFormat(L, w, fmt, 2);
    lua_pushlstring(L, w.data(), w.size());
    return 1;
}

// The half-open range [from, to) becomes a view into the buffer's storage, so it must be used
// before the Writer grows or is released.
std::string_view Ranged(lua_State* L) {
    LuaBuffer* b = CheckBuffer(L, 1);
    size_t from, to;
    CheckRange(L, 2, 3, b->w.size(), &from, &to);
    return b->w.view().substr(from, to - from);
}

int Lbuf_result(lua_State* L) {
    std::string_view v = Ranged(L);
    lua_pushlstring(L, v.data(), v.size());
    return 1;
}
int Lbuf_tohex(lua_State* L) {
    PushHex(L, Ranged(L));
    return 1;
}
int Lbuf_fromhex(lua_State* L) {
    PushFromHex(L, Ranged(L));
    return 1;
}

int Lbuf_call(lua_State* L) {
    // __call passes the module table as argument 1; left there it would be read as data.
    lua_remove(L, 1);
    return Lbuf_new(L);
}

const luaL_Reg kBufferFuncs[] = {
    {"new", Lbuf_new},       {"reset", Lbuf_reset},   {"delete", Lbuf_delete}, {"pack", Lbuf_pack},
    {"result", Lbuf_result}, {"tohex", Lbuf_tohex},   {"fromhex", Lbuf_fromhex},
    {"__gc", Lbuf_gc},       {"__len", Lbuf_len},     {"__tostring", Lbuf_tostring},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb_buffer(lua_State* L) {
    luaL_getmetatable(L, kBufferMeta);
    if (lua_istable(L, -1)) return 1;
    lua_pop(L, 1);
    luaL_newmetatable(L, kBufferMeta);
    luaL_register(L, nullptr, kBufferFuncs);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, Lbuf_call);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    return 1;
}
