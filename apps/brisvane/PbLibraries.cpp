// The protocol-buffer modules ("pb" and its io, conv, buffer and slice modules, and "protoc")
// for every VM this executable sets up, when those libraries are part of the build.
#ifdef BV_HAVE_LUA_PB
#include "engine/lua/LuaNativeLibraries.h"
#include "engine/lua/pb/pb.h"

namespace bv::app {

namespace {

const bool kRegistered = [] {
    LuaRegisterNativeLibrary("pb", &luaopen_pb);
    LuaRegisterNativeLibrary("pb.io", &luaopen_pb_io);
    LuaRegisterNativeLibrary("pb.conv", &luaopen_pb_conv);
    LuaRegisterNativeLibrary("pb.buffer", &luaopen_pb_buffer);
    LuaRegisterNativeLibrary("pb.slice", &luaopen_pb_slice);
#ifdef BV_HAVE_LUA_PROTOC
    LuaRegisterNativeLibrary("protoc", &luaopen_protoc, true);
#endif
    return true;
}();

}  // namespace

}  // namespace bv::app
#endif
