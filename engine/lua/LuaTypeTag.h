#pragma once
// Static identity of a C++ type bound to Lua, and the layout of the userdata that carries one.
// Tags are process-wide (a C++ type's base is the same in every VM); classes are per VM.
#include <lua.hpp>

#include <cstddef>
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
            t.destroy = [](void* p) { static_cast<T*>(p)->~T(); };
        }
        return t;
    }();
    return &tag;
}

// Header of every bound userdata; a Value holder's storage follows it.
struct LuaUserdata {
    LuaHolder holder = LuaHolder::Value;
    void* ptr = nullptr;          // Value/Shared: the object, typed as the userdata's class
    ObjectRef ref;                // Object holder
    int instanceId = 0;           // Object holder
    std::shared_ptr<void> owner;  // Shared holder

    static constexpr size_t kStorageOffset = 64;
    void* storage() { return reinterpret_cast<char*>(this) + kStorageOffset; }
};
static_assert(sizeof(LuaUserdata) <= LuaUserdata::kStorageOffset);

class LuaClassInfo;

// Key under which each class metatable keeps its LuaClassInfo (a light userdata).
extern char kLuaClassKey;

// The bound class of the userdata at idx, or null for anything else (other libraries' userdata too).
inline const LuaClassInfo* LuaClassOf(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushlightuserdata(L, &kLuaClassKey);
    lua_rawget(L, -2);
    auto* cls = static_cast<const LuaClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return cls;
}

}  // namespace bv
