// Exports of the engine layer itself: engine objects as weak handles, asynchronous operations and
// the Binding helper table. Value types are in lua_bindings_math.cpp.
#include <optional>

#include "engine/core/AsyncOperation.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaByteArray.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaEngineBindings.h"

namespace bv {

namespace {

// True for nil, a destroyed object and anything that is not a live engine object's userdata
// held as an object; false for live objects and for values.
bool isNullValue(lua_State* L, int idx) {
    // A missing argument counts as nil, so a call with no argument at all answers true.
    if (lua_isnoneornil(L, idx)) return true;
    // Anything without a bound class is reported as not null. The test has to come before the cast
    // below, which takes the memory for a LuaUserdata.
    if (!LuaClassOf(L, idx)) return false;
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, idx));
    // Only userdata held as an Object has a reference to resolve. A copied value such as a Vector3
    // cannot be destroyed, so the holder test answers false and ud->ref is not read.
    return ud->holder == LuaHolder::Object && !Object::Resolve(ud->ref);
}

// obj:IsNull() and Object.IsNull(obj); never raises, so it works on destroyed objects.
int isNull(lua_State* L) {
    // In obj:IsNull() the object arrives as argument 1, the same slot as in Object.IsNull(obj) and
    // Binding.IsNull(value), so one function serves all three.
    lua_pushboolean(L, isNullValue(L, 1));
    return 1;
}

// Gives null both for an argument of another class and for a destroyed object, without raising.
// Callers that want an error for a wrong type must check the argument first, as destroy and
// destroyImmediate do.
Object* resolveQuietly(lua_State* L, int idx) {
    if (!LuaIsClass(L, idx, TagOf<Object>())) return nullptr;
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, idx));
    return Object::Resolve(ud->ref);
}

// Object.Destroy(obj [, delay]): like the C++ call, null-safe and a no-op on destroyed objects.
int destroy(lua_State* L) {
    if (!lua_isnoneornil(L, 1) && !LuaIsClass(L, 1, TagOf<Object>())) {
        // The message is built in a statement of its own so that the temporary string from
        // LuaDescribe is gone before lua_error leaves the function; a longjmp would skip its
        // destructor.
        lua_pushfstring(L, "Object.Destroy: bad argument #1 (expected Object, got %s)", LuaDescribe(L, 1).c_str());
        return lua_error(L);
    }
    // lua_type is used instead of lua_isnumber because the latter also accepts strings that
    // convert, so "2" is refused here.
    if (!lua_isnoneornil(L, 2) && lua_type(L, 2) != LUA_TNUMBER) {
        lua_pushfstring(L, "Object.Destroy: bad argument #2 (expected number, got %s)", LuaDescribe(L, 2).c_str());
        return lua_error(L);
    }
    // lua_tonumber gives 0 for a nil or missing delay, which makes the second argument optional.
    Object::Destroy(resolveQuietly(L, 1), static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

int destroyImmediate(lua_State* L) {
    // The same rule as in destroy: nil and a missing argument pass and reach the engine as null,
    // while any other non-Object raises an error.
    if (!lua_isnoneornil(L, 1) && !LuaIsClass(L, 1, TagOf<Object>())) {
        lua_pushfstring(L, "Object.DestroyImmediate: bad argument #1 (expected Object, got %s)", LuaDescribe(L, 1).c_str());
        return lua_error(L);
    }
    Object::DestroyImmediate(resolveQuietly(L, 1));
    return 0;
}

// Binding.Metatable(className): a non-string argument raises, but an unknown class, or a state
// without a binder, gives nil so that a script can probe for a class.
int bindingMetatable(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    LuaBinder* binder = LuaBinder::From(L);
    const LuaClassInfo* cls = binder ? binder->findClass(name) : nullptr;
    if (!cls) {
        lua_pushnil(L);
        return 1;
    }
    // The registry key is a light userdata made from the class tag and the finalized flag; false
    // picks the metatable of instances that are not finalized.
    lua_pushlightuserdata(L, LuaMetatableKey(cls->tag, false));
    lua_rawget(L, LUA_REGISTRYINDEX);
    return 1;
}

// Binding.SetMetamethods(className, { __add = fn, ... }): sets them on every metatable of the class.
int bindingSetMetamethods(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    LuaBinder* binder = LuaBinder::From(L);
    const LuaClassInfo* cls = binder ? binder->findClass(name) : nullptr;
    if (!cls) return luaL_error(L, "Binding.SetMetamethods: no class %s", name);
    // A class has two metatables, one for each value of the finalized flag, and both must get the
    // same entries or an operator would depend on which one a userdata carries.
    for (bool finalized : {false, true}) {
        lua_pushlightuserdata(L, LuaMetatableKey(cls->tag, finalized));
        lua_rawget(L, LUA_REGISTRYINDEX);
        int mt = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, 2)) {
            // lua_next needs the key again for its next step, while lua_rawset consumes one. For
            // __add the stack goes from key, fn to key, key, fn, and the rawset then leaves a
            // single key on top.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, mt);
        }
        // The last lua_next has already popped its key, so only the metatable is left to remove
        // before the next round.
        lua_pop(L, 1);
    }
    return 0;
}

// Binding.ClassName(value): gives nil instead of an error for values that have no bound class.
int bindingClassName(lua_State* L) {
    const LuaClassInfo* cls = LuaClassOf(L, 1);
    if (cls)
        lua_pushstring(L, cls->name().c_str());
    else
        lua_pushnil(L);
    return 1;
}

// Each lua_setfield pops the function just pushed, and lua_setglobal pops the table, so the stack
// ends as it began. A new helper also needs its lines in the annotation text in EngineLuaBindings.
void installBindingHelpers(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, &bindingMetatable);
    lua_setfield(L, -2, "Metatable");
    lua_pushcfunction(L, &bindingSetMetamethods);
    lua_setfield(L, -2, "SetMetamethods");
    lua_pushcfunction(L, &isNull);
    lua_setfield(L, -2, "IsNull");
    lua_pushcfunction(L, &bindingClassName);
    lua_setfield(L, -2, "ClassName");
    lua_setglobal(L, "Binding");
}

}  // namespace

// IsNull, Destroy and DestroyImmediate are bound raw because they must accept nil and destroyed
// objects, so they do their own argument checks.
void AddObjectBindings(LuaBindingSet& set) {
    set.addClass<Object>("Object")
        .doc("Base of engine objects. A script holds a weak handle: once the object is destroyed it "
             "reads as null (obj:IsNull()) and any other use is an error.")
        .property<[](const Object& o) { return o.name(); }, [](Object& o, std::string n) { o.setName(std::move(n)); }>("name")
        .method<&Object::GetInstanceID>("GetInstanceID")
        .raw("IsNull", &isNull, true, {}, "boolean")
        .memberDoc("True when nil or destroyed; safe on destroyed objects (also Object.IsNull(obj)).")
        .raw("Destroy", &destroy, false, {"Object", "number?"}, {}, {"obj", "delay"})
        .memberDoc("Destroys at the end of the frame (after delay seconds); null-safe.")
        .raw("DestroyImmediate", &destroyImmediate, false, {"Object"}, {}, {"obj"})
        .memberDoc("Destroys at once; null-safe.");
}

// isDone and progress are given a getter only, whereas priority and allowSceneActivation are bound
// as the data members themselves.
void AddAsyncOperationBindings(LuaBindingSet& set) {
    set.addClass<AsyncOperation>("AsyncOperation")
        .doc("An engine operation finishing in a later frame; FrameTask.WaitFor(op) waits for it.")
        .property<&AsyncOperation::isDone>("isDone")
        .property<&AsyncOperation::progress>("progress")
        .field<&AsyncOperation::priority>("priority")
        .field<&AsyncOperation::allowSceneActivation>("allowSceneActivation");
}

// The set is built on the first call and lives until the program ends, so callers may keep its
// address, as the annotation tool does. Initialization of a local static is thread-safe in C++.
const LuaBindingSet& EngineLuaBindings() {
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        AddObjectBindings(s);
        AddMathBindings(s);
        AddByteArrayBindings(s);
        AddAsyncOperationBindings(s);
        s.addInstaller({"Binding", &installBindingHelpers,
                        "---Helpers of the binding layer.\n"
                        "---@class Binding\n"
                        "Binding = {}\n"
                        "---The instance metatable of a bound class (read it; set metamethods with SetMetamethods).\n"
                        "---@param className string\n"
                        "---@return table|nil\n"
                        "function Binding.Metatable(className) end\n"
                        "---Sets metamethods (operators) on a bound class's instances.\n"
                        "---@param className string\n"
                        "---@param events table\n"
                        "function Binding.SetMetamethods(className, events) end\n"
                        "---True for nil and for destroyed engine objects.\n"
                        "---@param value any\n"
                        "---@return boolean\n"
                        "function Binding.IsNull(value) end\n"
                        "---The bound class name of a userdata, or nil.\n"
                        "---@param value any\n"
                        "---@return string|nil\n"
                        "function Binding.ClassName(value) end\n"});
        return s;
    }();
    return set;
}

}  // namespace bv
