/*
 * Gives scripts a mutable byte buffer, and lets native functions that take LuaBytes accept either
 * a Lua string or such a buffer. AddByteArrayBindings declares the class in a binding set. Named
 * methods and operators go through generated thunks, while numeric indexing goes to the two
 * hand-written C functions, which check self, key and value themselves. Bytes are copied on their
 * way in through LuaStack<LuaBytes>, so a later change to the source does not reach the copy.
 */
#include "engine/lua/LuaByteArray.h"

#include <optional>

#include "engine/lua/LuaClass.h"

namespace bv {

// Negative ends are resolved before clamping. With 5 bytes, sub(-3, -1) becomes 3..5 and calls
// substr(2, 3). An empty buffer gives 1..0 and returns early, so substr never sees a start past
// the end or a negative count.
LuaByteArray LuaByteArray::sub(int i, int j) const {
    int n = length();
    if (i < 0) i = n + i + 1;
    if (j < 0) j = n + j + 1;
    if (i < 1) i = 1;
    if (j > n) j = n;
    if (i > j) return LuaByteArray();
    return LuaByteArray(m_Bytes.substr(static_cast<size_t>(i - 1), static_cast<size_t>(j - i + 1)));
}

// Numbers are refused, because lua_type reports the actual type without Lua's number-to-string
// coercion.
bool LuaStack<LuaBytes>::is(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TSTRING || LuaIsClass(L, i, TagOf<LuaByteArray>());
}

LuaBytes LuaStack<LuaBytes>::get(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        // The explicit length keeps embedded zero bytes.
        return LuaBytes{std::string(s, n)};
    }
    return LuaBytes{static_cast<LuaByteArray*>(LuaCheckClass(L, i, TagOf<LuaByteArray>()))->bytes()};
}

namespace {

// b[i]: the byte at 1-based i.
int indexByte(lua_State* L) {
    // Stays negative until a result is ready; after a catch it means the error message is already
    // pushed.
    int r = -1;
    try {
        auto& self = *static_cast<LuaByteArray*>(LuaCheckSelf(L, TagOf<LuaByteArray>()));
        if (!LuaStack<int>::is(L, 2)) throw LuaArgError(1, "integer index", LuaDescribe(L, 2));
        int i = LuaStack<int>::get(L, 2);
        if (i < 1 || i > self.length())
            throw LuaScriptError("index " + std::to_string(i) + " out of range 1.." + std::to_string(self.length()));
        // Without the cast, byte 255 would reach Lua as -1 where char is signed.
        lua_pushinteger(L, static_cast<unsigned char>(self.bytes()[static_cast<size_t>(i - 1)]));
        r = 1;
    } catch (const LuaArgError& e) {
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    return r < 0 ? lua_error(L) : r;
}

// b[i] = v: sets a byte (0..255); i = length + 1 appends.
int newIndexByte(lua_State* L) {
    int r = -1;
    try {
        auto& self = *static_cast<LuaByteArray*>(LuaCheckSelf(L, TagOf<LuaByteArray>()));
        if (!LuaStack<int>::is(L, 2)) throw LuaArgError(1, "integer index", LuaDescribe(L, 2));
        // The range is tested before the value is narrowed to char, which would silently wrap 256
        // to 0.
        if (!LuaStack<int>::is(L, 3) || lua_tonumber(L, 3) < 0 || lua_tonumber(L, 3) > 255)
            throw LuaArgError(2, "byte (0..255)", LuaDescribe(L, 3));
        int i = LuaStack<int>::get(L, 2);
        char v = static_cast<char>(LuaStack<int>::get(L, 3));
        // With 3 bytes, b[4] = v appends and b[5] = v throws, so no gaps form.
        if (i == self.length() + 1)
            self.bytes().push_back(v);
        else if (i >= 1 && i <= self.length())
            self.bytes()[static_cast<size_t>(i - 1)] = v;
        else
            throw LuaScriptError("index " + std::to_string(i) + " out of range 1.." + std::to_string(self.length() + 1));
        r = 0;
    } catch (const LuaArgError& e) {
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    return r < 0 ? lua_error(L) : r;
}

}  // namespace

// __len takes an optional second argument because Lua passes two to that metamethod, and the arity
// check would reject the extra one. __concat is bound without self since either operand may be the
// plain string.
void AddByteArrayBindings(LuaBindingSet& set) {
    set.addClass<LuaByteArray>("ByteArray")
        .doc("Bytes for scripts; zero bytes included. Indexing is 1-based: b[1] is the first byte.")
        .function<[](std::optional<LuaBytes> bytes) { return LuaByteArray(bytes ? bytes->data : std::string()); }>(
            "New", {"bytes"})
        .memberDoc("A copy of a Lua string or another ByteArray; empty without an argument.")
        .property<&LuaByteArray::length>("Length")
        .method<[](const LuaByteArray& b) { return b.length(); }>("Count")
        .method<[](const LuaByteArray& b, int i, std::optional<int> j) { return b.sub(i, j.value_or(-1)); }>(
            "Sub", {"i", "j"})
        .memberDoc("Bytes i..j like string.sub (negative counts from the end).")
        .method<[](const LuaByteArray& b) { return LuaBytes{b.bytes()}; }>("ToString")
        .memberDoc("The bytes as a Lua string.")
        .method<[](LuaByteArray& b, const LuaBytes& more) { b.bytes() += more.data; }>("Append", {"bytes"})
        .metamethod("__len", &LuaBound<[](const LuaByteArray& b, std::optional<LuaRef>) { return b.length(); }, true>::thunk)
        .tostring<[](const LuaByteArray& b) { return LuaBytes{b.bytes()}; }>()
        .eq<[](const LuaByteArray& a, const LuaByteArray& b) { return a.bytes() == b.bytes(); }>()
        .metamethod("__concat", &LuaBound<[](const LuaBytes& a, const LuaBytes& b) {
            return LuaByteArray(a.data + b.data);
        }, false>::thunk)
        .indexer(&indexByte, &newIndexByte);
}

}  // namespace bv
