// Argument checks, messages and value pushes used by every generated binding.
#include <cstdio>
#include <new>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaCall.h"
#include "engine/lua/LuaStack.h"

namespace bv {

namespace {

// Pushes "where: message" and leaves it for lua_error.
void pushMessage(lua_State* L, const std::string& text) {
    // Level 0 is the running C function and level 1 its caller, so the message starts with the
    // script's file and line. luaL_where pushes an empty string when the position is unknown, so
    // there are two strings to join either way.
    luaL_where(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
}

// Unchecked cast: the caller must already know that idx holds a userdata with this header.
LuaUserdata* header(lua_State* L, int idx) { return static_cast<LuaUserdata*>(lua_touserdata(L, idx)); }

// Walks from the userdata's class to want, converting the pointer at each step.
void* upcast(const LuaTypeTag* from, void* p, const LuaTypeTag* want) {
    // From a class two levels below want, two conversions are applied; a step without toBase keeps
    // the address. If want is not on the chain the walk runs to its end, which is why checkClass
    // tests isA first.
    for (const LuaTypeTag* t = from; t && t != want; t = t->base) p = t->toBase ? t->toBase(p) : p;
    return p;
}

}  // namespace

bool LuaIsDestroyed(lua_State* L, int idx) {
    LuaUserdata* ud = header(L, idx);
    // Only Object handles are weak and can outlive their target; the other holders read as not
    // destroyed.
    return ud->holder == LuaHolder::Object && !Object::Resolve(ud->ref);
}


std::string LuaDescribe(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TNONE: return "no value";
    case LUA_TNUMBER: {
        double d = lua_tonumber(L, idx);
        char buf[64];
        std::snprintf(buf, sizeof buf, "number %.14g", d);
        return buf;
    }
    case LUA_TUSERDATA:
        if (const LuaClassInfo* cls = LuaClassOf(L, idx))
            return LuaIsDestroyed(L, idx) ? cls->name() + " (destroyed)" : cls->name();
        return "userdata";
    default: return lua_typename(L, lua_type(L, idx));
    }
}

// Upvalue 1 points at a record that starts with its LuaRecordKind, and that kind decides which
// cast is valid. A member record names itself. A class record stands for several properties, so
// the running one is taken from the binder.
const char* LuaCurrentMemberName(lua_State* L) {
    auto* rec = static_cast<const LuaRecordKind*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!rec) return "?";
    if (*rec == LuaRecordKind::Member) return reinterpret_cast<const LuaMemberInfo*>(rec)->qualifiedName.c_str();
    auto* cls = reinterpret_cast<const LuaClassInfo*>(rec);
    const LuaMemberInfo* prop = cls->binder->currentProperty;
    // currentProperty is shared by the whole binder, so it counts only when this class declares
    // it; otherwise the class name has to do.
    if (prop && prop->owner == cls) return prop->qualifiedName.c_str();
    return cls->name().c_str();
}

void LuaPushArgError(lua_State* L, const LuaArgError& e) {
    std::string text = LuaCurrentMemberName(L);
    // Index 0 means self. Calling obj.method(x) instead of obj:method(x) puts x there, hence the
    // hint.
    if (e.index() == 0) {
        text += ": bad self (expected " + e.expected() + ", got " + e.got() + "; call methods with ':')";
    } else {
        auto* rec = static_cast<const LuaRecordKind*>(lua_touserdata(L, lua_upvalueindex(1)));
        // A class record means a property is being assigned: there is a single value, so an
        // argument number would say nothing.
        bool property = rec && (*rec == LuaRecordKind::Class);
        if (property)
            text += ": bad value (expected " + e.expected() + ", got " + e.got() + ")";
        else
            text += ": bad argument #" + std::to_string(e.index()) + " (expected " + e.expected() + ", got " +
                    e.got() + ")";
    }
    pushMessage(L, text);
}

void LuaPushCallError(lua_State* L, const char* what) {
    pushMessage(L, std::string(LuaCurrentMemberName(L)) + ": " + what);
}

// With min 1 and max 3, no arguments read "expected at least 1 argument, got 0" and four read
// "expected at most 3 arguments, got 4".
void LuaPushArityError(lua_State* L, int got, int min, int max) {
    std::string text = LuaCurrentMemberName(L);
    if (min == max)
        text += ": expected " + std::to_string(min) + " argument" + (min == 1 ? "" : "s");
    else if (got < min)
        text += ": expected at least " + std::to_string(min) + " argument" + (min == 1 ? "" : "s");
    else
        text += ": expected at most " + std::to_string(max) + " argument" + (max == 1 ? "" : "s");
    text += ", got " + std::to_string(got);
    pushMessage(L, text);
}


// A userdata made as exactly want's class: its header says so (no metatable lookup needed).
static LuaUserdata* exactInstance(lua_State* L, int idx, const LuaTypeTag* want) {
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, idx));
    // The size is tested before the tag is read, because a userdata from another library may be
    // smaller than the header.
    if (!ud || lua_objlen(L, idx) < sizeof(LuaUserdata) || ud->tag != want) return nullptr;
    return ud;
}

// An exact class match is answered from the header alone. Derived classes, mismatches and
// destroyed objects fall through to the metatable lookup, which converts the pointer or throws the
// fitting error. For an Object handle the result is the Object pointer itself, not one adjusted to
// want.
static void* checkClass(lua_State* L, int idx, const LuaTypeTag* want, int argIndex) {
    if (LuaUserdata* ud = exactInstance(L, idx, want)) {
        if (ud->holder != LuaHolder::Object) return ud->ptr;
        if (Object* obj = Object::Resolve(ud->ref)) return obj;
    }
    const LuaClassInfo* cls = LuaClassOf(L, idx);
    if (!cls || !cls->tag->isA(want)) throw LuaArgError(argIndex, want->name, LuaDescribe(L, idx));
    LuaUserdata* ud = header(L, idx);
    if (ud->holder == LuaHolder::Object) {
        Object* obj = Object::Resolve(ud->ref);
        if (!obj) throw LuaScriptError(cls->name() + " has been destroyed");
        return obj;
    }
    return upcast(cls->tag, ud->ptr, want);
}

// Self sits at stack index 1 but is reported as argument 0, which LuaPushArgError words as a bad
// self.
void* LuaCheckSelf(lua_State* L, const LuaTypeTag* want) { return checkClass(L, 1, want, 0); }
void* LuaCheckClass(lua_State* L, int idx, const LuaTypeTag* want) { return checkClass(L, idx, want, 0); }

// Looks at the class only, so a destroyed Object of the right class still matches; the later check
// reports the destruction.
bool LuaIsClass(lua_State* L, int idx, const LuaTypeTag* want) {
    if (exactInstance(L, idx, want)) return true;
    const LuaClassInfo* cls = LuaClassOf(L, idx);
    return cls && cls->tag->isA(want);
}


// First half of making a value: one userdata holds the header and tag->size bytes, and the caller
// constructs into the returned storage. It has no metatable yet, so if the constructor throws, no
// finalizer runs on unbuilt memory. LuaFinishValue must follow with this userdata on top.
void* LuaNewValue(lua_State* L, const LuaTypeTag* tag) {
    auto* ud = new (lua_newuserdata(L, LuaUserdata::kStorageOffset + tag->size)) LuaUserdata();
    ud->holder = LuaHolder::Value;
    ud->tag = tag;
    return ud->storage();
}

void LuaFinishValue(lua_State* L, const LuaTypeTag* tag) {
    // The metatable (and with it any finalizer) comes last, once the value is constructed.
    LuaUserdata* ud = header(L, -1);
    lua_pushlightuserdata(L, LuaMetatableKey(tag, tag->destroy != nullptr));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        // Drops the failed lookup and the userdata. Without a metatable no finalizer will ever
        // run, so the value is destroyed here before the throw.
        lua_pop(L, 2);
        if (tag->destroy) tag->destroy(ud->storage());
        throw LuaScriptError("class " + (tag->name.empty() ? std::string("?") : tag->name) + " is not bound in this VM");
    }
    ud->ptr = ud->storage();
    lua_setmetatable(L, -2);
}

namespace {

// Owned values a script already holds, by address, so the same object reads as the same value
// (==, table keys). Weak values: the cache keeps nothing alive.
char g_SharedCacheKey;

// Leaves the cache table on top of the stack, creating it on first use in each VM.
void pushSharedCache(lua_State* L) {
    lua_pushlightuserdata(L, &g_SharedCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, &g_SharedCacheKey);
    // A copy goes into the registry and the original stays on top as the result.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Leaves exactly one new value on the stack: the userdata already cached for ptr, or a new one
// that shares ownership through owner.
void LuaPushShared(lua_State* L, std::shared_ptr<void> owner, void* ptr, const LuaTypeTag* tag) {
    pushSharedCache(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    // A userdata finalized by hand reads as destroyed, and one of another class is another view.
    if (LuaUserdata* held = lua_type(L, -1) == LUA_TUSERDATA ? header(L, -1) : nullptr;
        held && held->holder == LuaHolder::Shared && held->ptr == ptr && held->tag == tag) {
        lua_remove(L, -2);
        return;
    }
    // Drops the nil or the unfit entry; the new userdata is stored under the same address below
    // and takes its place.
    lua_pop(L, 1);
    lua_pushlightuserdata(L, LuaMetatableKey(tag, true));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        // Clears the failed lookup and the cache, so the throw leaves the stack as it was on
        // entry.
        lua_pop(L, 2);
        throw LuaScriptError("class " + tag->name + " is not bound in this VM");
    }
    auto* ud = new (lua_newuserdata(L, LuaUserdata::kStorageOffset + sizeof(std::shared_ptr<void>))) LuaUserdata();
    ud->holder = LuaHolder::Shared;
    ud->ptr = ptr;
    ud->tag = tag;
    // The storage holds the shared_ptr, not the object, which stays at ptr. It must be constructed
    // before the metatable is set, or a finalizer could destroy a pointer that was never built.
    new (ud->storage()) std::shared_ptr<void>(std::move(owner));
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    // cache, userdata
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -2);
    // The stack is now cache, userdata, key, userdata, so the cache is at -4. Removing it
    // afterwards leaves the userdata alone on top.
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

}  // namespace bv
