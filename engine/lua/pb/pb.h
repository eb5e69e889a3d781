#pragma once
// Library openers of the protocol-buffer modules for Lua scripts. The Lua host opens them
// in this order (or registers them in package.preload under "pb", "pb.io", "pb.conv",
// "pb.buffer", "pb.slice" and "protoc"). Each returns its module table.
#ifdef __cplusplus
extern "C" {
#endif

#include <lua.h>

int luaopen_pb(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
// In bv_engine_lua_protoc (engine/lua/protoc): the .proto compiler, built on libprotoc.
int luaopen_protoc(lua_State* L);

#ifdef __cplusplus
}
#endif
