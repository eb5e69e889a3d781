#pragma once
// Installs binding sets into one VM and serves the bound classes at run time: member lookup by
// the interned name's address, the weak object cache (one userdata per engine object) and the
// per-class metatables.
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaClassDef.h"

namespace bv {

class LuaBindingSet;
class LuaBinder;

enum class LuaRecordKind : int { Member = 1, Class = 2 };

struct LuaMemberInfo {
    LuaRecordKind record = LuaRecordKind::Member;
    std::string qualifiedName;  // "Class.member"
    LuaMemberKind kind = LuaMemberKind::Method;
    const LuaMemberDef* def = nullptr;
    const class LuaClassInfo* owner = nullptr;
    int slot = 0;  // index of its function or value in the class's slot table
};

// Open-addressing map from interned name address to member. Lua interns every string, so a key
// string's address identifies the name without hashing or comparing its characters.
class LuaNameMap {
public:
    void build(const std::vector<std::pair<const char*, const LuaMemberInfo*>>& entries);
    const LuaMemberInfo* find(const char* name) const {
        if (m_Slots.empty()) return nullptr;
        size_t i = index(name);
        for (;;) {
            const auto& s = m_Slots[i];
            if (s.first == name) return s.second;
            if (!s.first) return nullptr;
            i = (i + 1) & m_Mask;
        }
    }

private:
    size_t index(const char* p) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(p) >> 3) * 0x9E3779B97F4A7C15ull >> m_Shift) & m_Mask;
    }
    std::vector<std::pair<const char*, const LuaMemberInfo*>> m_Slots;
    size_t m_Mask = 0;
    int m_Shift = 0;
};

class LuaClassInfo {
public:
    LuaRecordKind record = LuaRecordKind::Class;
    LuaBinder* binder = nullptr;
    LuaClassDef def;
    const LuaTypeTag* tag = nullptr;
    const LuaClassInfo* base = nullptr;
    LuaNameMap members;  // own and inherited, instance side
    LuaNameMap statics;  // static properties, class-table side
    std::vector<std::unique_ptr<LuaMemberInfo>> own;
    const std::string& name() const { return def.name; }
    bool isA(const LuaClassInfo* other) const {
        for (auto* c = this; c; c = c->base)
            if (c == other) return true;
        return false;
    }
};

class LuaBinder {
public:
    explicit LuaBinder(lua_State* L);
    ~LuaBinder();
    LuaBinder(const LuaBinder&) = delete;
    LuaBinder& operator=(const LuaBinder&) = delete;

    static LuaBinder* From(lua_State* L);

    // Installs every class (bases first), enum and installer of the set. Bases must be in this set
    // or already installed. Returns false (and logs) on a class whose base is unknown.
    bool install(const LuaBindingSet& set);

    const LuaClassInfo* findClass(std::string_view name) const;
    const LuaClassInfo* classOf(const LuaTypeTag* tag) const;
    const std::vector<std::unique_ptr<LuaClassInfo>>& classes() const { return m_Classes; }

    // Onto L, the thread that asked (any thread of this VM).
    void pushObject(lua_State* L, Object* obj, const LuaTypeTag* staticTag);

    // The member whose property getter runs from __index, for error messages.
    const LuaMemberInfo* currentProperty = nullptr;

private:
    bool installClass(const LuaClassDef& def);
    void installEnum(const LuaEnumDef& def);

    lua_State* m_L;
    int m_CacheRef = LUA_NOREF;
    std::vector<std::unique_ptr<LuaClassInfo>> m_Classes;
    std::unordered_map<std::string, LuaClassInfo*> m_ByName;
    std::unordered_map<const LuaTypeTag*, LuaClassInfo*> m_ByTag;
    std::vector<std::unique_ptr<LuaEnumDef>> m_Enums;
};

}  // namespace bv
