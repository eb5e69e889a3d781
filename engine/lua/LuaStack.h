#pragma once
// Conversions between C++ values and the Lua stack. Each LuaStack<T> answers is() (strict: a
// string is never a number), get() (after is(); may throw LuaArgError for a destroyed object),
// push() and typeName() for messages and the API annotations.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaTypeTag.h"

namespace bv {

// Services of the binder used by the conversions (LuaStack.cpp, LuaBinder.cpp).
// Pushes the one userdata of obj (nil when null or destroyed); its class is the most derived bound
// class by the object's type name, else staticTag's class.
void LuaPushObject(lua_State* L, Object* obj, const LuaTypeTag* staticTag);
// New Value userdata of tag's class; returns its storage for placement construction. The
// metatable is attached by LuaFinishValue once the value is constructed.
void* LuaNewValue(lua_State* L, const LuaTypeTag* tag);
void LuaFinishValue(lua_State* L, const LuaTypeTag* tag);
void LuaPushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const LuaTypeTag* tag);
// Pointer to the value at idx typed as want (Object holders give the Object*); throws LuaArgError
// for anything else and LuaScriptError for a destroyed object.
void* LuaCheckClass(lua_State* L, int idx, const LuaTypeTag* want);
bool LuaIsClass(lua_State* L, int idx, const LuaTypeTag* want);
// True for the userdata of an engine object that has been destroyed.
bool LuaIsDestroyed(lua_State* L, int idx);

// Enums: names sit once beside the enum.
// Specialize with: static constexpr const char* name; static constexpr std::pair<const char*, E> values[]
template <class E>
struct LuaEnumTraits;

template <class E>
concept LuaBoundEnum = std::is_enum_v<E> && requires {
    LuaEnumTraits<E>::name;
    LuaEnumTraits<E>::values;
};

template <class E>
std::string LuaEnumNames() {
    std::string out;
    for (auto& [n, v] : LuaEnumTraits<E>::values) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// Bytes from a Lua string or a ByteArray; pushed as a Lua string (zeros included).
struct LuaBytes {
    std::string data;
};

template <class T, class Enable = void>
struct LuaStack;

// Class types with a conversion of their own, kept out of the bound-value-class conversion.
template <class T> struct LuaOwnConversion : std::false_type {};
template <class T> struct LuaOwnConversion<std::vector<T>> : std::true_type {};
template <class T> struct LuaOwnConversion<std::optional<T>> : std::true_type {};
template <class T> struct LuaOwnConversion<std::shared_ptr<T>> : std::true_type {};
template <class T> struct LuaOwnConversion<Handle<T>> : std::true_type {};
template <> struct LuaOwnConversion<std::string> : std::true_type {};
template <> struct LuaOwnConversion<std::string_view> : std::true_type {};
template <> struct LuaOwnConversion<LuaRef> : std::true_type {};
template <> struct LuaOwnConversion<LuaBytes> : std::true_type {};

template <>
struct LuaStack<bool> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
    static bool get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static std::string typeName() { return "boolean"; }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool is(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) return false;
        double d = lua_tonumber(L, i);
        return d == std::floor(d) && d >= double(std::numeric_limits<T>::lowest()) &&
               d <= double(std::numeric_limits<T>::max());
    }
    static T get(lua_State* L, int i) { return static_cast<T>(lua_tonumber(L, i)); }
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::string typeName() { return "integer"; }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T get(lua_State* L, int i) { return static_cast<T>(lua_tonumber(L, i)); }
    static void push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::string typeName() { return "number"; }
};

template <>
struct LuaStack<std::string> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string get(lua_State* L, int i) {
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string(s, n);
    }
    static void push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string typeName() { return "string"; }
};

// Valid while the string stays on the stack, i.e. for the duration of a bound call.
template <>
struct LuaStack<std::string_view> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static std::string_view get(lua_State* L, int i) {
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return {s, n};
    }
    static void push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string typeName() { return "string"; }
};

template <>
struct LuaStack<const char*> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
    static const char* get(lua_State* L, int i) { return lua_tostring(L, i); }
    static void push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v); else lua_pushnil(L);
    }
    static std::string typeName() { return "string"; }
};

template <>
struct LuaStack<LuaRef> {
    static bool is(lua_State*, int) { return true; }
    static LuaRef get(lua_State* L, int i) { return LuaRef(L, i); }
    static void push(lua_State* L, const LuaRef& v) { v.push(L); }
    static std::string typeName() { return "any"; }
};

template <>
struct LuaStack<LuaBytes> {
    static bool is(lua_State* L, int i);
    static LuaBytes get(lua_State* L, int i);
    static void push(lua_State* L, const LuaBytes& v) { lua_pushlstring(L, v.data.data(), v.data.size()); }
    static std::string typeName() { return "string|ByteArray"; }
};

template <class E>
struct LuaStack<E, std::enable_if_t<LuaBoundEnum<E>>> {
    static std::optional<E> find(lua_State* L, int i) {
        if (lua_type(L, i) == LUA_TNUMBER) {
            double d = lua_tonumber(L, i);
            for (auto& [n, v] : LuaEnumTraits<E>::values)
                if (double(static_cast<std::underlying_type_t<E>>(v)) == d) return v;
        } else if (lua_type(L, i) == LUA_TSTRING) {
            std::string_view s = lua_tostring(L, i);
            for (auto& [n, v] : LuaEnumTraits<E>::values)
                if (s == n) return v;
        }
        return std::nullopt;
    }
    static bool is(lua_State* L, int i) { return find(L, i).has_value(); }
    static E get(lua_State* L, int i) { return *find(L, i); }
    static void push(lua_State* L, E v) {
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::underlying_type_t<E>>(v)));
    }
    static std::string typeName() {
        return std::string(LuaEnumTraits<E>::name) + " (" + LuaEnumNames<E>() + ")";
    }
};

// Absent or nil reads as nullopt, so trailing optional parameters may be left out.
template <class T>
struct LuaStack<std::optional<T>> {
    static constexpr bool optional = true;
    static bool is(lua_State* L, int i) { return lua_isnoneornil(L, i) || LuaStack<T>::is(L, i); }
    static std::optional<T> get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        return LuaStack<T>::get(L, i);
    }
    static void push(lua_State* L, const std::optional<T>& v) {
        if (v) LuaStack<T>::push(L, *v); else lua_pushnil(L);
    }
    static std::string typeName() { return LuaStack<T>::typeName() + "?"; }
};

// Arrays: a sequence table, 1-based.
template <class T>
struct LuaStack<std::vector<T>> {
    static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
    static std::vector<T> get(lua_State* L, int i) {
        std::vector<T> out;
        int n = static_cast<int>(lua_objlen(L, i));
        out.reserve(n);
        for (int k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, k);
            if (!LuaStack<T>::is(L, -1)) {
                std::string got = LuaDescribe(L, -1);
                lua_pop(L, 1);
                throw LuaArgError(0, "table of " + LuaStack<T>::typeName() + " (element " + std::to_string(k) + ")", got);
            }
            out.push_back(LuaStack<T>::get(L, -1));
            lua_pop(L, 1);
        }
        return out;
    }
    static void push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t k = 0; k < v.size(); ++k) {
            LuaStack<T>::push(L, v[k]);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
        }
    }
    static std::string typeName() { return LuaStack<T>::typeName() + "[]"; }
};

// Engine objects by pointer: nil is null; a destroyed object is an error.
// (const T* reads as T's class: tags are per class, not per qualification.)
template <class T>
struct LuaStack<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    using U = std::remove_const_t<T>;
    static constexpr bool checksItself = true;  // get() throws on a mismatch: one class lookup
    static bool is(lua_State* L, int i) { return lua_isnil(L, i) || LuaIsClass(L, i, TagOf<U>()); }
    static T* get(lua_State* L, int i) {
        if (lua_isnil(L, i)) return nullptr;
        return static_cast<U*>(static_cast<Object*>(LuaCheckClass(L, i, TagOf<U>())));
    }
    static void push(lua_State* L, const T* v) { LuaPushObject(L, const_cast<U*>(v), TagOf<U>()); }
    static std::string typeName() { return TagOf<U>()->name; }
};

template <class T>
struct LuaStack<Handle<T>> {
    static bool is(lua_State* L, int i) { return LuaStack<T*>::is(L, i); }
    static Handle<T> get(lua_State* L, int i) { return Handle<T>(LuaStack<T*>::get(L, i)); }
    static void push(lua_State* L, const Handle<T>& v) { LuaStack<T*>::push(L, v.get()); }
    static std::string typeName() { return LuaStack<T*>::typeName(); }
};

template <class T>
struct LuaStack<std::shared_ptr<T>> {
    static constexpr bool checksItself = true;
    static bool is(lua_State* L, int i) { return lua_isnil(L, i) || LuaIsClass(L, i, TagOf<T>()); }
    static std::shared_ptr<T> get(lua_State* L, int i);
    static void push(lua_State* L, const std::shared_ptr<T>& v) {
        if (!v) { lua_pushnil(L); return; }
        LuaPushShared(L, v, const_cast<std::remove_const_t<T>*>(v.get()), TagOf<std::remove_const_t<T>>());
    }
    static std::string typeName() { return TagOf<T>()->name; }
};

// Bound value classes (vectors, colours, records): copied in and out.
template <class T>
struct LuaStack<T, std::enable_if_t<std::is_class_v<T> && !std::is_base_of_v<Object, T> &&
                                    !LuaOwnConversion<T>::value>> {
    static constexpr bool checksItself = true;
    static bool is(lua_State* L, int i) { return LuaIsClass(L, i, TagOf<T>()); }
    static T& get(lua_State* L, int i) { return *static_cast<T*>(LuaCheckClass(L, i, TagOf<T>())); }
    static void push(lua_State* L, const T& v) {
        void* mem = LuaNewValue(L, TagOf<T>());
        new (mem) T(v);
        LuaFinishValue(L, TagOf<T>());
    }
    static void push(lua_State* L, T&& v) {
        void* mem = LuaNewValue(L, TagOf<T>());
        new (mem) T(std::move(v));
        LuaFinishValue(L, TagOf<T>());
    }
    static std::string typeName() { return TagOf<T>()->name; }
};

template <class T>
std::shared_ptr<T> LuaStack<std::shared_ptr<T>>::get(lua_State* L, int i) {
    if (lua_isnil(L, i)) return nullptr;
    auto* raw = static_cast<T*>(LuaCheckClass(L, i, TagOf<std::remove_const_t<T>>()));
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, i));
    // NOTE: only a Shared holder has an owner slot. An engine object pushed by reference (an
    // asset its package owns) is handed on without ownership, as the raw pointer it came as.
    if (ud->holder != LuaHolder::Shared) return std::shared_ptr<T>(std::shared_ptr<void>(), raw);
    return std::shared_ptr<T>(ud->owner(), raw);  // aliasing: shares the userdata's ownership
}

// Parameter adapters: how a bound function's parameter type P is read.
template <class P>
struct LuaParam {
    using Stack = LuaStack<std::remove_cvref_t<P>>;
    static constexpr bool optional = requires { Stack::optional; };
    static constexpr bool checksItself = requires { Stack::checksItself; };
    static constexpr bool consumes = true;
    static decltype(auto) get(lua_State* L, int i) { return Stack::get(L, i); }
    static bool is(lua_State* L, int i) { return Stack::is(L, i); }
    static std::string typeName() { return Stack::typeName(); }
};

// Engine objects by reference: required (nil is an error).
template <class T>
    requires std::is_base_of_v<Object, std::remove_cvref_t<T>>
struct LuaParam<T&> {
    using U = std::remove_cvref_t<T>;
    static constexpr bool optional = false;
    static constexpr bool checksItself = true;
    static constexpr bool consumes = true;
    static T& get(lua_State* L, int i) { return *static_cast<U*>(static_cast<Object*>(LuaCheckClass(L, i, TagOf<U>()))); }
    static bool is(lua_State* L, int i) { return LuaIsClass(L, i, TagOf<U>()); }
    static std::string typeName() { return TagOf<U>()->name; }
};

// The state itself: handed through, takes no argument.
template <>
struct LuaParam<lua_State*> {
    static constexpr bool optional = true;
    static constexpr bool checksItself = true;
    static constexpr bool consumes = false;
    static lua_State* get(lua_State* L, int) { return L; }
    static bool is(lua_State*, int) { return true; }
    static std::string typeName() { return ""; }
};

// Reads the value at i as P or throws LuaArgError naming what was there.
template <class P>
decltype(auto) LuaCheck(lua_State* L, int i, int argIndex) {
    if constexpr (!LuaParam<P>::checksItself) {
        if (!LuaParam<P>::is(L, i)) throw LuaArgError(argIndex, LuaParam<P>::typeName(), LuaDescribe(L, i));
    }
    try {
        return LuaParam<P>::get(L, i);
    } catch (LuaArgError& e) {
        e.setIndex(argIndex);
        throw;
    }
}

template <class T>
void LuaPush(lua_State* L, T&& v) {
    LuaStack<std::remove_cvref_t<T>>::push(L, std::forward<T>(v));
}
inline void LuaPush(lua_State* L, const char* v) { LuaStack<const char*>::push(L, v); }
template <class T>
void LuaPush(lua_State* L, T* v) {
    LuaStack<std::remove_const_t<T>*>::push(L, v);
}

}  // namespace bv
