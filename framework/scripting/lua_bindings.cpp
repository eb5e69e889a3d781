// Exports of the Lua host: LuaManager's script-facing calls and Util.CallMethod. The calls take
// any Lua values as their arguments, so they are written against the stack.
#include "engine/lua/LuaCall.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaEngineBindings.h"
#include "framework/core/App.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaManager.h"

namespace bv::fw {

namespace {

// self at 1; raises (no C++ object alive yet) for a wrong or destroyed self.
LuaManager* checkManager(lua_State* L) {
    if (!LuaIsClass(L, 1, TagOf<LuaManager>()))
        luaL_error(L, "LuaManager: expected LuaManager as self, got %s (call methods with ':')", luaL_typename(L, 1));
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, 1));
    auto* manager = dynamic_cast<LuaManager*>(Object::Resolve(ud->ref));
    if (!manager) luaL_error(L, "LuaManager has been destroyed");
    return manager;
}

// Calls the function given by the dotted name at nameIndex with the values from firstArg to the
// top, through the manager, on L (the calling thread); more than five values call nothing. One
// result. A call refused for its nesting depth is raised here.
int callDotted(lua_State* L, LuaManager* manager, int nameIndex, int firstArg) {
    int nargs = lua_gettop(L) - firstArg + 1;
    if (nargs > LuaManager::kMaxCallArgs || !manager->lua()) return 0;
    size_t len = 0;
    const char* name = lua_tolstring(L, nameIndex, &len);
    LuaState::pushGlobal(L, {name, len});
    lua_insert(L, firstArg);
    int n = manager->CallPushed(L, nargs, 1, {name, len});
    if (n < 0) return lua_error(L);
    return n;
}

// manager:CallFunction(name, ...) -> first result
int callFunction(lua_State* L) {
    LuaManager* manager = checkManager(L);
    luaL_checkstring(L, 2);
    return callDotted(L, manager, 2, 3);
}

// manager:CallObjectFunction(handle, name, ...) -> CallHandleFunction(handle, name, ...)
int callObjectFunction(lua_State* L) {
    LuaManager* manager = checkManager(L);
    int handle = static_cast<int>(luaL_checkinteger(L, 2));
    luaL_checkstring(L, 3);
    if (handle <= 0) return 0;
    lua_pushstring(L, "CallHandleFunction");
    lua_replace(L, 1);
    return callDotted(L, manager, 1, 2);
}

// manager:InitializeLuaObject(className, ...) -> handle (0 when none)
int initializeLuaObject(lua_State* L) {
    LuaManager* manager = checkManager(L);
    luaL_checkstring(L, 2);
    lua_pushstring(L, "InitializeClassHandle");
    lua_replace(L, 1);
    int n = callDotted(L, manager, 1, 2);
    lua_Integer handle = n > 0 && lua_type(L, -1) == LUA_TNUMBER ? lua_tointeger(L, -1) : 0;
    lua_pushinteger(L, handle);
    return 1;
}

// Util.CallMethod(module, func, ...): module.func(...) through the manager; returns nothing.
int utilCallMethod(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    LuaManager* manager = App::luaManager();
    if (!manager) return 0;
    lua_pushvalue(L, 1);
    lua_pushliteral(L, ".");
    lua_pushvalue(L, 2);
    lua_concat(L, 3);
    lua_replace(L, 1);
    lua_remove(L, 2);
    callDotted(L, manager, 1, 2);
    return 0;
}

void installCallMethod(lua_State* L) {
    lua_getglobal(L, "Util");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "CallMethod");
    lua_pushcfunction(L, &utilCallMethod);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

const LuaBindingSet& ScriptingLuaBindings() {
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        ResourcesLuaBindings();
        LuaBindingSet s;
        s.addClass<LuaManager>("LuaManager")
            .base<Manager>()
            .doc("The Lua host (App.LuaManager).")
            .method<&LuaManager::DoFile>("DoFile", {"filename"})
            .method<&LuaManager::LuaGC>("LuaGC")
            .raw("CallFunction", &callFunction, true, {"string", "any..."}, "any")
            .memberDoc("Calls a global function by dotted name with at most five arguments; its first result.")
            .raw("CallObjectFunction", &callObjectFunction, true, {"integer", "string", "any..."}, "any")
            .memberDoc("CallHandleFunction(handle, name, ...) with at most three arguments of the object's own.")
            .raw("InitializeLuaObject", &initializeLuaObject, true, {"string", "any..."}, "integer")
            .memberDoc("InitializeClassHandle(className, ...): the new script object's handle, 0 when none.");
        s.addInstaller({"Util.CallMethod", &installCallMethod,
                        "---Calls module.func(...) through the Lua host (at most five arguments); returns nothing.\n"
                        "---@param module string\n"
                        "---@param func string\n"
                        "---@param ... any\n"
                        "function Util.CallMethod(module, func, ...) end\n"});
        return s;
    }();
    return set;
}

std::vector<const LuaBindingSet*> AllLuaBindings() {
    return {&EngineLuaBindings(),    &EngineTypeLuaBindings(), &RenderLuaBindings(), &CoreLuaBindings(),
            &ResourcesLuaBindings(), &UiLuaBindings(),         &UpdateLuaBindings(), &ScriptingLuaBindings(),
            &ServicesLuaBindings(), &AudioLuaBindings(),
            &NetLuaBindings(),
            &TweenLuaBindings(),
            &SceneLuaBindings(),
            &UiPanelLuaBindings(),
            &ParticleLuaBindings(),
            &EventLuaBindings(),
            &EngineControlLuaBindings(),
            &UiAdaptationLuaBindings(),
            &WidgetLuaBindings(),
            &EffectsLuaBindings()};
}

std::vector<const LuaBindingSet*> FrameworkLuaBindingSets() {
    auto sets = AllLuaBindings();
    sets.erase(sets.begin());
    return sets;
}

}  // namespace bv::fw
