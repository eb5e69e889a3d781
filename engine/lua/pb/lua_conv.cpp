// The "pb.conv" module: the integer and float conversions of the wire format.
#include <cstring>

#include "engine/lua/pb/LuaHelpers.h"
#include "engine/lua/pb/pb.h"

using namespace bv::pb;

namespace {

// Converts numbers between their Lua form and the bit patterns of the wire format. Arg reads
// argument 1 as 64 raw bits, the integer functions narrow or zigzag them, and Push applies the
// current state's int64 mode to the result. The float and double functions copy bits with memcpy
// instead of converting the value.
uint64_t Arg(lua_State* L) {
    uint64_t v = 0;
    if (!ToInteger(L, 1, &v)) luaL_error(L, "number/string expected, got %s", luaL_typename(L, 1));
    return v;
}

Int64Mode Mode(lua_State* L) {
    State* s = PushCurrentState(L);
    lua_pop(L, 1);
    return s->options.int64Mode;
}

int Push(lua_State* L, uint64_t v, bool isSigned) {
    PushInteger(L, v, isSigned, Mode(L));
    return 1;
}

// Sign extension turns 0xFFFFFFFF into 0xFFFFFFFFFFFFFFFF, the 64-bit form that a negative int32
// has as a varint.
int Lconv_int32(lua_State* L) { return Push(L, (uint64_t)(int64_t)(int32_t)Arg(L), false); }
int Lconv_uint32(lua_State* L) { return Push(L, (uint32_t)Arg(L), false); }
int Lconv_encode_sint32(lua_State* L) { return Push(L, EncodeZigZag32((uint32_t)Arg(L)), false); }
int Lconv_decode_sint32(lua_State* L) {
    // 3 decodes to 0xFFFFFFFE; the int32_t cast makes that -2 before widening, not 4294967294.
    return Push(L, (uint64_t)(int64_t)(int32_t)DecodeZigZag32((uint32_t)Arg(L)), true);
}
int Lconv_encode_sint64(lua_State* L) { return Push(L, EncodeZigZag64(Arg(L)), false); }
int Lconv_decode_sint64(lua_State* L) { return Push(L, DecodeZigZag64(Arg(L)), true); }

int Lconv_encode_float(lua_State* L) {
    float f = (float)luaL_checknumber(L, 1);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // 32 bits fit a Lua number exactly, so the int64 mode is not consulted: 1.0 gives 1065353216.
    lua_pushnumber(L, bits);
    return 1;
}
int Lconv_decode_float(lua_State* L) {
    uint32_t bits = (uint32_t)Arg(L);
    float f;
    std::memcpy(&f, &bits, 4);
    lua_pushnumber(L, f);
    return 1;
}
int Lconv_encode_double(lua_State* L) {
    double d = luaL_checknumber(L, 1);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // The pattern uses all 64 bits, more than a double can hold exactly as an integer, hence Push:
    // 1.0 gives 0x3FF0000000000000.
    return Push(L, bits, false);
}
int Lconv_decode_double(lua_State* L) {
    uint64_t bits = Arg(L);
    double d;
    std::memcpy(&d, &bits, 8);
    lua_pushnumber(L, d);
    return 1;
}

const luaL_Reg kConvFuncs[] = {
    {"encode_int32", Lconv_int32},   {"decode_int32", Lconv_int32},
    {"encode_uint32", Lconv_uint32}, {"decode_uint32", Lconv_uint32},
    {"encode_sint32", Lconv_encode_sint32}, {"decode_sint32", Lconv_decode_sint32},
    {"encode_sint64", Lconv_encode_sint64}, {"decode_sint64", Lconv_decode_sint64},
    {"encode_float", Lconv_encode_float},   {"decode_float", Lconv_decode_float},
    {"encode_double", Lconv_encode_double}, {"decode_double", Lconv_decode_double},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb_conv(lua_State* L) {
    lua_newtable(L);
    luaL_register(L, nullptr, kConvFuncs);
    return 1;
}
