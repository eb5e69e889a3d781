/*
 * Converts between Lua values and the byte views and 64-bit integers used for protobuf data.
 * ToData and ToInteger report a wrong type by returning false, and the Check functions turn that
 * into a Lua error. Lua numbers are handled as doubles, which cannot hold every 64-bit integer, so
 * large ones can travel as strings starting with '#': PushInteger writes that form and ToInteger
 * reads it back through ParseIntegerString. Views from ToData borrow the Lua value's memory and
 * must not outlive it.
 */
#include "engine/lua/pb/LuaHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace bv::pb {

const char* const kBufferMeta = "pb.Buffer";
const char* const kSliceMeta = "pb.Slice";

namespace {

// Identifies the userdata by comparing its metatable with the one registered under meta. The
// comparison is raw, so no __eq metamethod runs.
void* TestUdata(lua_State* L, int idx, const char* meta) {
    void* p = lua_touserdata(L, idx);
    if (!p || !lua_getmetatable(L, idx)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, meta);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? p : nullptr;
}

bool NumberToInteger(lua_State* L, double d, uint64_t* out) {
    // NOTE: LuaJIT numbers are doubles; beyond +-2^63 no 64-bit integer holds them.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        luaL_error(L, "number has no integer representation");
    *out = (uint64_t)(int64_t)d;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

LuaBuffer* TestBuffer(lua_State* L, int idx) { return (LuaBuffer*)TestUdata(L, idx, kBufferMeta); }
LuaSlice* TestSlice(lua_State* L, int idx) { return (LuaSlice*)TestUdata(L, idx, kSliceMeta); }

// Numbers are refused rather than converted, so the stack value is never changed in place.
bool ToData(lua_State* L, int idx, std::string_view* out) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        size_t len;
        const char* s = lua_tolstring(L, idx, &len);
        *out = std::string_view(s, len);
        return true;
    }
    if (t != LUA_TUSERDATA) return false;
    if (LuaBuffer* b = TestBuffer(L, idx)) {
        *out = b->w.view();
        return true;
    }
    if (LuaSlice* s = TestSlice(L, idx)) {
        auto& v = s->cur();
        *out = std::string_view(v.pos, (size_t)(v.end - v.pos));
        return true;
    }
    return false;
}

std::string_view CheckData(lua_State* L, int idx) {
    std::string_view v;
    if (!ToData(L, idx, &v))
        luaL_argerror(L, idx, lua_pushfstring(L, "string/buffer/slice expected, got %s", luaL_typename(L, idx)));
    return v;
}

std::string_view OptData(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    return CheckData(L, idx);
}

// Each '-' in the leading run flips the sign, so "--5" is 5 and "#-10" is -10 in two's complement.
// Hex "0xFF" builds up as 15, then 15 * 16 + 15 = 255. *out is written only on success.
bool ParseIntegerString(std::string_view s, uint64_t* out) {
    size_t i = 0;
    bool neg = false;
    while (i < s.size() && (s[i] == '#' || s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') neg = !neg;
        ++i;
    }
    uint64_t v = 0;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        // A bare "0x" has no digits and is malformed.
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            int d = HexDigit(s[i]);
            if (d < 0) return false;
            v = v * 16 + (uint64_t)d;
        }
    } else {
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (uint64_t)(s[i] - '0');
        }
    }
    *out = neg ? (uint64_t)0 - v : v;
    return true;
}

bool ToInteger(lua_State* L, int idx, uint64_t* out) {
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) return NumberToInteger(L, lua_tonumber(L, idx), out);
    if (t != LUA_TSTRING) return false;
    // NOTE: strings Lua converts itself go through a double, as scripts expect.
    if (lua_isnumber(L, idx)) return NumberToInteger(L, lua_tonumber(L, idx), out);
    size_t len;
    const char* s = lua_tolstring(L, idx, &len);
    // A string that does not start like a number is the wrong type, not a malformed number.
    if (len == 0 || !std::strchr("#+-0123456789", s[0])) return false;
    if (!ParseIntegerString(std::string_view(s, len), out)) luaL_error(L, "integer format error: '%s'", s);
    return true;
}

uint64_t CheckInteger(lua_State* L, int idx, const char* what) {
    uint64_t v = 0;
    if (!ToInteger(L, idx, &v))
        luaL_error(L, "number/'#number' expected for %s, got %s", what, luaL_typename(L, idx));
    return v;
}

// In the string modes, values from -2147483648 (0 if unsigned) to 4294967295 stay plain numbers.
// Beyond that, 4294967296 becomes "#4294967296" or "#0x100000000".
void PushInteger(lua_State* L, uint64_t v, bool isSigned, Int64Mode mode) {
    if (mode != Int64Mode::Number) {
        bool small = isSigned ? ((int64_t)v >= -2147483648LL && (int64_t)v <= 4294967295LL) : v <= 4294967295ULL;
        if (!small) {
            char buf[32];
            bool neg = isSigned && (int64_t)v < 0;
            // Negating as unsigned avoids signed overflow for the smallest int64, whose magnitude
            // is 2^63.
            uint64_t mag = neg ? (uint64_t)0 - v : v;
            if (mode == Int64Mode::String)
                std::snprintf(buf, sizeof buf, "#%s%llu", neg ? "-" : "", (unsigned long long)mag);
            else
                std::snprintf(buf, sizeof buf, "#%s0x%llX", neg ? "-" : "", (unsigned long long)mag);
            lua_pushstring(L, buf);
            return;
        }
    }
    lua_pushnumber(L, (lua_Number)(int64_t)v);
}

// Produces a 0-based range that excludes *to. For length 10 and arguments 3 and -2, b becomes 9
// and the range is 2 to 9, seven bytes.
void CheckRange(lua_State* L, int i, int j, size_t len, size_t* from, size_t* to) {
    lua_Integer a = luaL_optinteger(L, i, 1);
    lua_Integer b = luaL_optinteger(L, j, -1);
    lua_Integer n = (lua_Integer)len;
    if (a < 0) a = a + n + 1;
    if (b < 0) b = b + n + 1;
    if (a < 1) a = 1;
    if (b > n) b = n;
    // Also the case for length 0, where the defaults give a = 1 and b = 0.
    if (a > b) {
        *from = *to = 0;
        return;
    }
    *from = (size_t)(a - 1);
    *to = (size_t)b;
}

// Bytes 0x0A and 0xFF give "0A FF", with spaces only between bytes.
void PushHex(lua_State* L, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out.push_back(' ');
        uint8_t b = (uint8_t)bytes[i];
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    lua_pushlstring(L, out.data(), out.size());
}

// Characters that are not hex digits are skipped, even between the two digits of a byte, so
// PushHex output reads back. A lone last digit yields no byte.
void PushFromHex(lua_State* L, std::string_view hex) {
    std::string out;
    int hi = -1;
    for (char c : hex) {
        int d = HexDigit(c);
        if (d < 0) continue;
        if (hi < 0) {
            hi = d;
        } else {
            out.push_back((char)(hi << 4 | d));
            hi = -1;
        }
    }
    lua_pushlstring(L, out.data(), out.size());
}

}  // namespace bv::pb
