#include "engine/lua/LuaNativeLibraries.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/lua/LuaState.h"

extern "C" {
// The Debian headers of these libraries are one-line declarations (luasocket's needs a header it
// does not ship), so they are declared here.
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace bv {

namespace {

struct Opener {
    std::string name;
    lua_CFunction fn;
    bool preload;
};

std::vector<Opener>& extraOpeners() {
    static std::vector<Opener> list;
    return list;
}

// package.loaded[name] = opener(name), or the global the opener left when it returns nothing.
bool openInto(lua_State* L, const std::string& name, lua_CFunction fn) {
    LuaStackGuard guard(L);
    lua_pushcfunction(L, fn);
    lua_pushlstring(L, name.data(), name.size());
    std::string error;
    if (!LuaPCall(L, 1, 1, &error)) {
        Log::Error("Lua library " + name + " failed to open: " + error);
        return false;
    }
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name.c_str());
    return true;
}

void preload(lua_State* L, const std::string& name, lua_CFunction fn) {
    LuaStackGuard guard(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name.c_str());
}

}  // namespace

void LuaRegisterNativeLibrary(const std::string& name, lua_CFunction opener, bool preloadOnly) {
    for (auto& o : extraOpeners())
        if (o.name == name) {
            o.fn = opener;
            o.preload = preloadOnly;
            return;
        }
    extraOpeners().push_back({name, opener, preloadOnly});
}

bool LuaOpenNativeLibraries(lua_State* L) {
    bool ok = true;
    ok &= openInto(L, "lpeg", &luaopen_lpeg);
    ok &= openInto(L, "bit", &luaopen_bit);
    preload(L, "socket.core", &luaopen_socket_core);
    for (const auto& o : extraOpeners()) {
        if (o.preload)
            preload(L, o.name, o.fn);
        else
            ok &= openInto(L, o.name, o.fn);
    }
    // Two independent instances: the strict one raises on bad input, the safe one returns nil, err.
    ok &= openInto(L, "cjson", &luaopen_cjson);
    ok &= openInto(L, "cjson.safe", &luaopen_cjson_safe);
    return ok;
}

}  // namespace bv
