#pragma once
// Static identity of a C++ type bound to Lua, and the layout of the userdata that carries one.
// Tags are process-wide (a C++ type's base is the same in every VM); classes are per VM.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace bv {

// How a userdata holds its C++ value.
enum class LuaHolder : unsigned char {
    Object,  // weak: slot + generation of an engine object, null once it is destroyed
    Value,   // owned copy stored inside the userdata
    Shared,  // shared ownership (operations and other reference-counted things)
};

struct LuaTypeTag {
    std::string name;  // Lua class name, set when the class is declared
    const LuaTypeTag* base = nullptr;
    // Converts a pointer to this type into a pointer to base (null when there is no base).
    void* (*toBase)(void*) = nullptr;
    LuaHolder holder = LuaHolder::Value;
    void (*destroy)(void*) = nullptr;    // Value holder: runs the destructor in place
    size_t size = 0;
    size_t align = alignof(std::max_align_t);

    bool isA(const LuaTypeTag* want) const {
        for (const LuaTypeTag* t = this; t; t = t->base)
            if (t == want) return true;
        return false;
    }
};

template <class T>
LuaTypeTag* TagOf() {
    static LuaTypeTag tag = [] {
        LuaTypeTag t;
        if constexpr (std::is_base_of_v<Object, T>) {
            t.holder = LuaHolder::Object;
        } else {
            t.holder = LuaHolder::Value;
            t.size = sizeof(T);
            t.align = alignof(T);
            static_assert(alignof(T) <= 8, "userdata storage is 8-byte aligned");
            if constexpr (!std::is_trivially_destructible_v<T>) t.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
        }
        return t;
    }();
    return &tag;
}

// Header of every bound userdata; a Value's object or a Shared holder's owner follows it.
// Trivially destructible, so objects and trivial values need no finalizer.
struct LuaUserdata {
    LuaHolder holder = LuaHolder::Value;
    int instanceId = 0;  // Object holder
    // Read the one the holder names; kept in one slot so small values stay small.
    union {
        ObjectRef ref{};  // Object holder
        void* ptr;        // Value/Shared: the object, typed as the userdata's class
    };
    // The class it was made as. A script can move a class metatable onto any userdata (debug
    // library); only one whose header names that class is taken as an instance of it.
    const LuaTypeTag* tag = nullptr;

    static constexpr size_t kStorageOffset = 24;
    void* storage() { return reinterpret_cast<char*>(this) + kStorageOffset; }
    // Shared holder only.
    std::shared_ptr<void>& owner() { return *static_cast<std::shared_ptr<void>*>(storage()); }
};
static_assert(sizeof(LuaUserdata) <= LuaUserdata::kStorageOffset);
static_assert(std::is_trivially_destructible_v<LuaUserdata>);

// Registry keys of a class's two metatables: with __gc (values that need a destructor, shared
// holders) and without (engine objects, trivially destructible values).
inline void* LuaMetatableKey(const LuaTypeTag* tag, bool finalized) {
    return const_cast<char*>(reinterpret_cast<const char*>(tag) + (finalized ? 1 : 0));
}

class LuaClassInfo;

// Key under which each class metatable keeps its LuaClassInfo (a light userdata).
extern char kLuaClassKey;

// Recently seen class metatables, so most checks skip the registry lookup. A binder clears it
// when it goes away, so an entry always names a live metatable of a live class.
struct LuaClassCacheEntry {
    const void* metatable = nullptr;
    const LuaClassInfo* cls = nullptr;
    const LuaTypeTag* tag = nullptr;  // the class's
};
constexpr size_t kLuaClassCacheSize = 256;
extern thread_local LuaClassCacheEntry g_LuaClassCache[kLuaClassCacheSize];
void LuaClearClassCache();

// The class tag of a metatable's class (LuaBinder.cpp), for the header check below.
const LuaTypeTag* LuaClassTag(const LuaClassInfo* cls);

// True when the userdata at idx (known to be a full userdata) was made as an instance of tag.
inline bool LuaIsInstanceOf(lua_State* L, int idx, const LuaTypeTag* tag) {
    if (lua_objlen(L, idx) < sizeof(LuaUserdata)) return false;
    return static_cast<const LuaUserdata*>(lua_touserdata(L, idx))->tag == tag;
}

// The bound class of the userdata at idx, or null for anything else (other libraries' userdata,
// and userdata that a script gave a class metatable that is not theirs).
inline const LuaClassInfo* LuaClassOf(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    const void* mt = lua_topointer(L, -1);
    LuaClassCacheEntry& e = g_LuaClassCache[(reinterpret_cast<uintptr_t>(mt) >> 4) & (kLuaClassCacheSize - 1)];
    if (e.metatable != mt) {
        lua_pushlightuserdata(L, &kLuaClassKey);
        lua_rawget(L, -2);
        auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (!cls) {
            lua_pop(L, 1);
            return nullptr;
        }
        e = {mt, cls, LuaClassTag(cls)};
    }
    lua_pop(L, 1);
    return LuaIsInstanceOf(L, idx, e.tag) ? e.cls : nullptr;
}

}  // namespace bv
