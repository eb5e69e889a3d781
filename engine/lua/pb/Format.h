#pragma once
// The format characters of buffer:pack and slice:unpack (shared with pb.typefmt).
#include "engine/lua/pb/LuaHelpers.h"

namespace bv::pb {

// Packs the arguments from argStart on into w as `fmt` says; raises Lua errors.
void PackFormat(lua_State* L, Writer& w, const char* fmt, int argStart);

// Reads values of `fmt` from v (advancing v.pos) and pushes them; returns how many.
// `base` is the start of the whole data, for error offsets.
int UnpackFormat(lua_State* L, LuaSlice::View& v, const char* base, const char* fmt, int argStart);

}  // namespace bv::pb
