#pragma once
// Lua-facing helpers shared by the pb modules: data arguments (string, buffer, slice),
// integer arguments in the documented forms, integer results per int64 mode, ranges.
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/lua/pb/State.h"
#include "engine/lua/pb/Wire.h"

namespace bv::pb {

extern const char* const kBufferMeta;
extern const char* const kSliceMeta;

struct LuaBuffer {
    Writer w;
};

// A stack of views into bytes kept alive by the slice's environment (a Lua string).
struct LuaSlice {
    struct View {
        const char* start;
        const char* pos;
        const char* end;
    };
    const char* base = nullptr;  // first byte of the viewed data, for absolute offsets
    std::vector<View> levels;    // never empty once created
    View& cur() { return levels.back(); }
};

LuaBuffer* TestBuffer(lua_State* L, int idx);
LuaSlice* TestSlice(lua_State* L, int idx);

// A string, pb.Buffer or pb.Slice (remaining bytes of its view). False for anything else.
bool ToData(lua_State* L, int idx, std::string_view* out);
std::string_view CheckData(lua_State* L, int idx);
std::string_view OptData(lua_State* L, int idx);

// Integer from a number or an integer string; false when the value has the wrong type.
// Malformed strings and numbers beyond 64 bits raise errors.
bool ToInteger(lua_State* L, int idx, uint64_t* out);
// As ToInteger, raising "number/'#number' expected for <what>, got <type>" for bad types.
uint64_t CheckInteger(lua_State* L, int idx, const char* what);
// Parses "#", "+", "-" runs followed by decimal or 0x-hex digits; false if malformed.
bool ParseIntegerString(std::string_view s, uint64_t* out);

void PushInteger(lua_State* L, uint64_t v, bool isSigned, Int64Mode mode);

// string.sub-style range over a length: 1-based inclusive arguments at i and j.
void CheckRange(lua_State* L, int i, int j, size_t len, size_t* from, size_t* to);

void PushHex(lua_State* L, std::string_view bytes);
void PushFromHex(lua_State* L, std::string_view hex);

}  // namespace bv::pb
