#pragma once
// Declarative description of what a class exports to Lua: one list per class, name to member.
// Definitions are VM-independent; LuaBinder installs them into a VM and the API annotation
// writer reads them.
#include <lua.hpp>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/lua/LuaTypeTag.h"

namespace bv {

struct LuaOverloadDef {
    lua_CFunction fn = nullptr;
    int minArgs = 0;  // arguments after self
    int maxArgs = 0;
    // Does the stack (self at 1 for methods) fit this overload's parameter types?
    bool (*matches)(lua_State* L) = nullptr;
    std::vector<std::string> paramTypes;
    std::vector<std::string> paramNames;
    std::string returnType;  // empty: nothing
};

enum class LuaMemberKind { Method, Property, Function, Value, StaticProperty };

struct LuaMemberDef {
    std::string name;
    LuaMemberKind kind = LuaMemberKind::Method;
    std::vector<LuaOverloadDef> overloads;  // Method, Function
    lua_CFunction getter = nullptr;         // Property, StaticProperty
    lua_CFunction setter = nullptr;         // null: read-only
    // Property: the same with self already checked by __index/__newindex, as a pointer to the
    // declaring class (selfTag); they skip the second look at self. member is the running
    // member's record, named in error messages.
    int (*trustedGetter)(lua_State* L, void* self, const void* member) = nullptr;
    int (*trustedSetter)(lua_State* L, void* self, const void* member) = nullptr;
    const LuaTypeTag* selfTag = nullptr;
    std::string type;                       // Property, Value
    std::function<void(lua_State*)> pushValue;  // Value
    std::string doc;
};

struct LuaClassDef {
    std::string name;
    LuaTypeTag* tag = nullptr;
    std::string baseName;
    // The base's type; its name is read when the class is installed, so a set may be built
    // before the set that names its base.
    const LuaTypeTag* baseTag = nullptr;
    std::string resolvedBaseName() const { return !baseName.empty() ? baseName : (baseTag ? baseTag->name : ""); }
    std::vector<LuaMemberDef> members;
    // Metamethods written in C++ (__tostring, __eq, __len, __add, ...).
    std::vector<std::pair<std::string, lua_CFunction>> metamethods;
    // Numeric keys (obj[i]); null: not indexable.
    lua_CFunction indexNumber = nullptr;
    lua_CFunction newIndexNumber = nullptr;
    std::string doc;

    LuaMemberDef* find(const std::string& member);
};

struct LuaEnumDef {
    std::string name;
    std::vector<std::pair<std::string, double>> values;
    std::string doc;
};

// Something installed by plain code (global helper tables and the like), with its annotations.
struct LuaInstallerDef {
    std::string name;
    std::function<void(lua_State*)> install;
    std::string annotations;  // language-server text for the API file
};

}  // namespace bv
