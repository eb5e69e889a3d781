#pragma once
// The native libraries every game VM opens: LPeg, bit, "socket.core" (preloaded), the JSON
// library as "cjson" and "cjson.safe", and whatever other libraries register here (the pb module
// registers its openers, so this layer does not depend on it).
#include <lua.hpp>

#include <string>

namespace bv {

// Adds an opener run by LuaOpenNativeLibraries after the built-in ones. preload: only registered
// in package.preload (opened by require); otherwise opened at once into package.loaded[name].
void LuaRegisterNativeLibrary(const std::string& name, lua_CFunction opener, bool preload = false);

// Opens them in order; a failing opener is logged and the rest still open. Returns false on any failure.
bool LuaOpenNativeLibraries(lua_State* L);

}  // namespace bv
