// The "pb.io" module: binary reads and writes of files and the standard streams.
// Failures are returned (nil, message, errno), never raised.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/lua/pb/LuaHelpers.h"
#include "engine/lua/pb/pb.h"

using namespace bv::pb;

namespace {

// Moves whole byte strings between Lua and files or the standard streams. read collects its input
// in a std::string before pushing it; write and dump check their arguments with CheckArgs, then
// send them through WriteArgs. An I/O error ends in Fail, which needs errno as it was right after
// the failing call.
int Fail(lua_State* L, const char* what, int err) {
    lua_pushnil(L);
    if (what)
        lua_pushfstring(L, "%s: %s", what, std::strerror(err));
    else
        lua_pushstring(L, std::strerror(err));
    lua_pushinteger(L, err);
    return 3;
}

// Checks every argument before any byte is written, so a bad argument writes nothing.
void CheckArgs(lua_State* L, int from) {
    int top = lua_gettop(L);
    for (int i = from; i <= top; ++i) CheckData(L, i);
}

bool WriteArgs(lua_State* L, std::FILE* fp, int from) {
    int top = lua_gettop(L);
    for (int i = from; i <= top; ++i) {
        std::string_view s = CheckData(L, i);
        // A short write stops here and leaves errno for the caller; an empty argument passes, as 0
        // equals 0.
        if (std::fwrite(s.data(), 1, s.size(), fp) != s.size()) return false;
    }
    return true;
}

int Lio_read(lua_State* L) {
    const char* path = luaL_optstring(L, 1, nullptr);
    std::FILE* fp = path ? std::fopen(path, "rb") : stdin;
    if (!fp) return Fail(L, path, errno);
    std::string bytes;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
    bool failed = std::ferror(fp);
    // Saved now because fclose may overwrite errno; stdin itself is not closed.
    int err = errno;
    if (path) std::fclose(fp);
    if (failed) return Fail(L, path ? path : "stdin", err);
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

int Lio_write(lua_State* L) {
    CheckArgs(L, 1);
    // The flush brings out write errors that stdout's buffering would hide.
    if (!WriteArgs(L, stdout, 1) || std::fflush(stdout) != 0) return Fail(L, "stdout", errno);
    lua_pushboolean(L, 1);
    return 1;
}

int Lio_dump(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    // Must come before fopen, since mode "wb" truncates an existing file.
    CheckArgs(L, 2);
    std::FILE* fp = std::fopen(path, "wb");
    if (!fp) return Fail(L, path, errno);
    bool ok = WriteArgs(L, fp, 2);
    int err = errno;
    // fclose flushes, so a full disk may show up here first; an earlier write error keeps its own
    // errno.
    if (std::fclose(fp) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) return Fail(L, path, err);
    lua_pushboolean(L, 1);
    return 1;
}

const luaL_Reg kIoFuncs[] = {
    {"read", Lio_read}, {"write", Lio_write}, {"dump", Lio_dump}, {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb_io(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kIoFuncs);
    return 1;
}
