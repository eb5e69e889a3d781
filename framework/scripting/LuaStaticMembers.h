#pragma once
// NOTE: the binder keeps the interned names of static properties alive only through a class's
// instance __index closure. A class without instance properties gets a plain method table
// instead, the names are collected, and its static properties then read nil. A numeric indexer
// keeps the closure (and so the names); it only ever raises, since such classes have no items.
#include <lua.hpp>

namespace bv::fw {

inline int LuaNoItems(lua_State* L) { return luaL_error(L, "%s has no numbered items", luaL_typename(L, 1)); }

template <class Builder>
Builder KeepStaticMembers(Builder builder) {
    builder.indexer(&LuaNoItems, &LuaNoItems);
    return builder;
}

}  // namespace bv::fw
