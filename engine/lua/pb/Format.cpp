/*
 * Writes and reads raw protobuf values without a schema, as directed by a format string in which
 * one character stands for one value or command. PackFormat takes Lua arguments from left to right
 * through the Arg helpers, whose errors name the expected type, and can wrap bytes it has already
 * written. UnpackFormat works the other way: it moves the view past each value and leaves the
 * results on the Lua stack in format order. It takes arguments as well, for 'c', '*' and '+'.
 */
#include "engine/lua/pb/Format.h"

#include <cstring>
#include <vector>

namespace bv::pb {

namespace {

const char* FormatTypeName(char c) {
    switch (c) {
    case 'v': return "enum";
    case 'd': return "32bit";
    case 'q': return "64bit";
    case 'i': return "int32";
    case 'j': return "sint32";
    case 'u': return "uint32";
    case 'x': return "fixed32";
    case 'y': return "sfixed32";
    case 'I': return "int64";
    case 'J': return "sint64";
    case 'U': return "uint64";
    case 'X': return "fixed64";
    case 'Y': return "sfixed64";
    case 'f': return "float";
    case 'F': return "double";
    case 'S': return "message";
    case 'g': return "group";
    case 's': return "bytes";
    case 't': return "string";
    default: return "?";
    }
}

// ToInteger returns false only for a wrong type, reported here under the format's type name.
// Malformed text such as "#12z" raises inside ToInteger instead.
uint64_t ArgInteger(lua_State* L, int idx, char c) {
    uint64_t v = 0;
    if (!ToInteger(L, idx, &v))
        luaL_error(L, "number/'#number' expected for type '%s', got %s", FormatTypeName(c), luaL_typename(L, idx));
    return v;
}

double ArgNumber(lua_State* L, int idx, char c) {
    if (!lua_isnumber(L, idx))
        luaL_error(L, "number expected for type '%s', got %s", FormatTypeName(c), luaL_typename(L, idx));
    return lua_tonumber(L, idx);
}

// The view borrows the argument's memory, so the argument must stay on the stack while the view is
// used.
std::string_view ArgData(lua_State* L, int idx, char c) {
    std::string_view s;
    if (!ToData(L, idx, &s))
        luaL_error(L, "string expected for type '%s', got %s", FormatTypeName(c), luaL_typename(L, idx));
    return s;
}

}  // namespace

// open holds the offset in w at which each unclosed '(' began, innermost last.
void PackFormat(lua_State* L, Writer& w, const char* fmt, int arg) {
    std::vector<size_t> open;
    for (const char* p = fmt; *p; ++p) {
        char c = *p;
        switch (c) {
        case 'v': case 'I': case 'U': w.addVarint(ArgInteger(L, arg++, c)); break;
        // Sign extension makes a negative value a ten-byte varint: -1 goes out as 64 set bits.
        case 'i': w.addVarint((uint64_t)(int64_t)(int32_t)ArgInteger(L, arg++, c)); break;
        case 'u': w.addVarint((uint32_t)ArgInteger(L, arg++, c)); break;
        // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3.
        case 'j': w.addVarint(EncodeZigZag32((uint32_t)ArgInteger(L, arg++, c))); break;
        case 'J': w.addVarint(EncodeZigZag64(ArgInteger(L, arg++, c))); break;
        case 'd': case 'x': case 'y': w.addFixed32((uint32_t)ArgInteger(L, arg++, c)); break;
        case 'q': case 'X': case 'Y': w.addFixed64(ArgInteger(L, arg++, c)); break;
        // Accepts any value by Lua truth; a missing argument packs 0.
        case 'b': w.addVarint(lua_toboolean(L, arg++) ? 1 : 0); break;
        case 'f': {
            float f = (float)ArgNumber(L, arg++, c);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            w.addFixed32(bits);
            break;
        }
        case 'F': {
            double d = ArgNumber(L, arg++, c);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            w.addFixed64(bits);
            break;
        }
        case 's': case 't': {
            std::string_view s = ArgData(L, arg++, c);
            w.addLengthPrefixed(s.data(), s.size());
            break;
        }
        case 'c': {
            // Unlike 's' and 't', this adds the bytes with no length in front.
            std::string_view s = ArgData(L, arg++, c);
            w.addBytes(s.data(), s.size());
            break;
        }
        case 'S': case 'g': luaL_error(L, "unknown type '%s'", FormatTypeName(c)); break;
        case '(':
            if (open.size() >= 100) luaL_error(L, "format level overflow");
            open.push_back(w.size());
            break;
        case ')':
            if (open.empty()) luaL_error(L, "unexpected ')' in format");
            // The last '(' opened is closed first, so an inner group is already wrapped when the
            // outer one is.
            w.wrapFrom(open.back());
            open.pop_back();
            break;
        case '#': {
            // The argument is the number of leading bytes in w to leave alone: with 10 bytes
            // written, 3 wraps the last 7. A value equal to the size is allowed and wraps an empty
            // run.
            uint64_t n = ArgInteger(L, arg++, 'I');
            if (n > w.size()) luaL_error(L, "encode bytes failed");
            w.wrapFrom((size_t)n);
            break;
        }
        default: luaL_error(L, "invalid formater: '%c'", c);
        }
    }
    // Every '(' needs its ')' by the end, as only the ')' does the wrapping.
    if (!open.empty()) luaL_error(L, "unmatch '(' in format");
}

// Results stay on the stack and are counted in pushed, which becomes the Lua return count. Running
// out of data is not an error: a nil is added after the values read so far and the rest of the
// format is ignored.
int UnpackFormat(lua_State* L, LuaSlice::View& v, const char* base, const char* fmt, int arg) {
    State* st = PushCurrentState(L);
    Int64Mode mode = st->options.int64Mode;
    // The state is popped before the first result, so that only results lie on top of the stack at
    // return.
    lua_pop(L, 1);
    int pushed = 0;
    auto offset = [&](const char* p) { return (int)(p - base) + 1; };
    for (const char* p = fmt; *p; ++p) {
        char c = *p;
        // Results pile up over the loop, so room is requested for each character.
        luaL_checkstack(L, 4, "too many results to unpack");
        // Reads go through a copy, and v.pos moves only after a value succeeds. After a nil result
        // or an error the view still stands at the value that could not be read.
        Reader r(v.pos, v.end);
        const char* at = r.p;
        uint64_t u = 0;
        uint32_t u32 = 0;
        // Position commands and bad characters need no data.
        switch (c) {
        // Positions are 1-based and relative to the view's start, whereas error offsets count from
        // base.
        case '@': lua_pushinteger(L, (lua_Integer)(v.pos - v.start) + 1); ++pushed; continue;
        case '*': case '+': {
            lua_Integer len = (lua_Integer)(v.end - v.start);
            lua_Integer n = luaL_checkinteger(L, arg++);
            lua_Integer pos;
            // '*' jumps to a position, counting from the end when negative: in 10 bytes, -3 gives
            // 8, the third byte from the end. '+' moves relative to the current place: at position
            // 4, 2 gives 6.
            if (c == '*')
                pos = n < 0 ? len + n + 1 : n;
            else
                pos = (lua_Integer)(v.pos - v.start) + 1 + n;
            // Clamped rather than refused. Position len + 1 is legal and means the end of the
            // data.
            if (pos < 1) pos = 1;
            if (pos > len + 1) pos = len + 1;
            v.pos = v.start + (pos - 1);
            continue;
        }
        case 'v': case 'd': case 'q': case 's': case 't': case 'S': case 'c': case 'b': case 'f': case 'F':
        case 'i': case 'j': case 'u': case 'x': case 'y': case 'I': case 'J': case 'U': case 'X': case 'Y': break;
        case 'g': luaL_error(L, "unknown type '%s'", FormatTypeName(c)); break;
        default: luaL_error(L, "invalid formater: '%c'", c);
        }
        if (r.empty()) {
            lua_pushnil(L);
            return pushed + 1;
        }
        switch (c) {
        case 'v': case 'b': case 'i': case 'j': case 'u': case 'I': case 'J': case 'U':
            if (!r.readVarint(&u)) luaL_error(L, "invalid varint value at offset %d", offset(at));
            break;
        case 'd': case 'x': case 'y': case 'f':
            if (!r.readFixed32(&u32)) luaL_error(L, "invalid fixed32 value at offset %d", offset(at));
            break;
        case 'q': case 'X': case 'Y': case 'F':
            if (!r.readFixed64(&u)) luaL_error(L, "invalid fixed64 value at offset %d", offset(at));
            break;
        default: break;
        }
        switch (c) {
        case 'v': case 'U': case 'q': case 'X': PushInteger(L, u, false, mode); break;
        case 'I': case 'Y': PushInteger(L, u, true, mode); break;
        case 'J': PushInteger(L, DecodeZigZag64(u), true, mode); break;
        // The low 32 bits carry the value, so a ten-byte -1 comes back as -1.
        case 'i': lua_pushnumber(L, (int32_t)u); break;
        case 'u': lua_pushnumber(L, (uint32_t)u); break;
        case 'j': lua_pushnumber(L, (int32_t)DecodeZigZag32((uint32_t)u)); break;
        case 'b': lua_pushboolean(L, u != 0); break;
        case 'd': case 'x': lua_pushnumber(L, u32); break;
        case 'y': lua_pushnumber(L, (int32_t)u32); break;
        case 'f': {
            float f;
            std::memcpy(&f, &u32, 4);
            lua_pushnumber(L, f);
            break;
        }
        case 'F': {
            double d;
            std::memcpy(&d, &u, 8);
            lua_pushnumber(L, d);
            break;
        }
        case 's': case 't': case 'S': {
            Reader sub;
            uint64_t len;
            int rc = r.readBytes(&sub, &len);
            if (rc == 0) luaL_error(L, "invalid bytes length: %d (at offset %d)", (int)len, offset(at));
            if (rc < 0) luaL_error(L, "unfinished bytes (len %d at offset %d)", (int)len, offset(r.p));
            lua_pushlstring(L, sub.p, sub.left());
            break;
        }
        case 'c': {
            lua_Integer n = luaL_checkinteger(L, arg++);
            // A count beyond the remaining bytes ends the unpack with nil, as exhausted data does,
            // and does not move the view.
            if (n < 0 || (size_t)n > r.left()) {
                lua_pushnil(L);
                return pushed + 1;
            }
            lua_pushlstring(L, r.p, (size_t)n);
            r.p += n;
            break;
        }
        default: break;
        }
        // Commits the bytes consumed by this value.
        v.pos = r.p;
        ++pushed;
    }
    return pushed;
}

}  // namespace bv::pb
