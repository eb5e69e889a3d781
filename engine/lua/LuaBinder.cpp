/*
 * Installs described C++ classes and enums into a Lua VM and answers the metamethod calls that
 * scripts then trigger. Installation goes bases first: each class gets a flattened member list,
 * address-keyed name maps, two instance metatables and a global class table. At run time the
 * closures find their class or member through upvalue 1, and property access goes on to getters
 * and setters while overloaded functions go through dispatch. Objects enter Lua through
 * pushObject, which reuses a live userdata from a weak cache. The closures hold raw pointers to
 * data the binder owns, so the binder must outlive their use.
 */
#include "engine/lua/LuaBinder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "engine/core/Log.h"
#include "engine/lua/LuaCall.h"
#include "engine/lua/LuaClass.h"

namespace bv {

// Only the address matters: it is the key under which every instance metatable stores its
// LuaClassInfo.
char kLuaClassKey;
thread_local LuaClassCacheEntry g_LuaClassCache[kLuaClassCacheSize];

// The cache is per thread, so this empties the calling thread's entries and no others.
void LuaClearClassCache() {
    for (auto& e : g_LuaClassCache) e = {};
}

const LuaTypeTag* LuaClassTag(const LuaClassInfo* cls) { return cls->tag; }

// The direct accessors in instanceIndex and instanceNewIndex get the member pointer but run
// without currentProperty being set; this sets it from such a pointer. Null leaves the current
// value alone.
void LuaNameRunningProperty(const void* member) {
    if (!member) return;
    auto* m = static_cast<const LuaMemberInfo*>(member);
    m->owner->binder->currentProperty = m;
}

namespace {

// Its address is the registry key that leads from a lua_State back to its binder.
char kBinderKey;

// Pushes "where: prefix: message" and leaves it for lua_error.
void pushMessage(lua_State* L, const std::string& text) {
    luaL_where(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
}

// Does no checking, so callers first make sure through LuaClassOf that the value is an instance.
LuaUserdata* header(lua_State* L, int idx) { return static_cast<LuaUserdata*>(lua_touserdata(L, idx)); }

std::string signature(const LuaOverloadDef& ov) {
    std::string s = "(";
    for (size_t i = 0; i < ov.paramTypes.size(); ++i) {
        if (i) s += ", ";
        s += ov.paramTypes[i];
    }
    return s + ")";
}

std::string argumentTypes(lua_State* L, int first) {
    std::string s = "(";
    for (int i = first; i <= lua_gettop(L); ++i) {
        if (i > first) s += ", ";
        s += LuaDescribe(L, i);
    }
    return s + ")";
}

// Chooses among a member's overloads by argument count and types.
int dispatch(lua_State* L) {
    auto* m = static_cast<const LuaMemberInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    bool method = m->kind == LuaMemberKind::Method;
    // The count leaves out self: obj:f(1, 2) has three stack values but n is 2.
    int n = lua_gettop(L) - (method ? 1 : 0);
    // The first fitting overload wins, so the order of declaration decides between overlapping
    // ones. An overload without a matches function is chosen by count alone.
    for (const auto& ov : m->def->overloads) {
        if (n < ov.minArgs || n > ov.maxArgs) continue;
        if (ov.matches && !ov.matches(L)) continue;
        return ov.fn(L);
    }
    {
        // The strings live in an inner block so that they are destroyed before lua_error, which
        // does not return and may skip destructors. The other error paths with local strings use
        // the same pattern.
        std::string text = m->qualifiedName + ": no overload takes " + argumentTypes(L, method ? 2 : 1) +
                           "; candidates:";
        for (const auto& ov : m->def->overloads) text += " " + signature(ov);
        // A first argument that is no bound instance usually means the method was called with a
        // dot.
        if (method && !LuaClassOf(L, 1)) text += " (call methods with ':')";
        pushMessage(L, text);
    }
    return lua_error(L);
}

const LuaClassInfo* upClass(lua_State* L) {
    return static_cast<const LuaClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}


int memberError(lua_State* L, const LuaClassInfo* cls, const char* what) {
    {
        // lua_tostring is kept for real strings because it would convert a number key in place on
        // the stack.
        std::string key = lua_type(L, 2) == LUA_TSTRING ? std::string(lua_tostring(L, 2)) : LuaDescribe(L, 2);
        pushMessage(L, cls->name() + " has no " + what + " '" + key + "'");
    }
    return lua_error(L);
}

// Self of a property access through cls's own __index/__newindex: a userdata made as an
// instance of exactly cls (its header says so) whose object is alive, as a pointer to the
// declaring class. Null sends the access the checked way, which also words the errors.
void* trustedSelf(lua_State* L, const LuaClassInfo* cls, const LuaTypeTag* want) {
    // The length is checked before the tag is read, since a foreign userdata may be smaller than
    // the header. Light userdata has length 0 and is turned away here too.
    auto* ud = static_cast<LuaUserdata*>(lua_touserdata(L, 1));
    if (!ud || lua_objlen(L, 1) < sizeof(LuaUserdata) || ud->tag != cls->tag) return nullptr;
    if (ud->holder == LuaHolder::Object) return Object::Resolve(ud->ref);
    void* p = ud->ptr;
    // Each step converts the pointer from one class to its direct base. With C deriving from B and
    // B from A, a want of A runs C's toBase, then B's, and stops at A. A tag without toBase leaves
    // the address unchanged.
    for (const LuaTypeTag* t = cls->tag; p && t && t != want; t = t->base) p = t->toBase ? t->toBase(p) : p;
    return p;
}

// Instance __index: upvalue 1 = class, 2 = slot table.
int instanceIndex(lua_State* L) {
    const LuaClassInfo* cls = upClass(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        // The lookup compares addresses, which works because Lua keeps one copy of equal strings
        // and installClass anchors the member names.
        if (const LuaMemberInfo* m = cls->members.find(lua_tostring(L, 2))) {
            if (m->kind == LuaMemberKind::Property) {
                // A null self is no error yet: it falls through to the checked getter below, which
                // words the message.
                if (void* self = m->def->trustedGetter ? trustedSelf(L, cls, m->def->selfTag) : nullptr)
                    return m->def->trustedGetter(L, self, m);
                // A getter may itself cause another property access, so the previous member is put
                // back afterwards.
                const LuaMemberInfo* prev = cls->binder->currentProperty;
                cls->binder->currentProperty = m;
                int r = m->def->getter(L);
                cls->binder->currentProperty = prev;
                return r;
            }
            // The map holds only methods and properties, so what is left is a method with a valid
            // slot.
            lua_rawgeti(L, lua_upvalueindex(2), m->slot);
            return 1;
        }
        // Methods are still found on a destroyed instance; only an unknown name gets this message
        // in place of the usual one.
        if (LuaClassOf(L, 1) == cls && LuaIsDestroyed(L, 1)) {
            pushMessage(L, cls->name() + " has been destroyed");
            return lua_error(L);
        }
        return memberError(L, cls, "member");
    }
    if (lua_type(L, 2) == LUA_TNUMBER && cls->def.indexNumber) {
        // An index access has no named member, so an earlier property must not stay recorded.
        cls->binder->currentProperty = nullptr;
        return cls->def.indexNumber(L);
    }
    return memberError(L, cls, "member");
}

// __index of a method table: a name that is not a method.
int methodTableMiss(lua_State* L) { return memberError(L, upClass(L), "member"); }

// Instances take no new fields from scripts: an unknown name and the name of a method both end in
// an error, as only properties can be assigned.
int instanceNewIndex(lua_State* L) {
    const LuaClassInfo* cls = upClass(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        const LuaMemberInfo* m = cls->members.find(lua_tostring(L, 2));
        if (m && m->kind == LuaMemberKind::Property) {
            // Tested before the direct path, so a property without a setter is refused whatever
            // else it defines.
            if (!m->def->setter) {
                pushMessage(L, m->qualifiedName + " is read-only");
                return lua_error(L);
            }
            if (void* self = m->def->trustedSetter ? trustedSelf(L, cls, m->def->selfTag) : nullptr)
                return m->def->trustedSetter(L, self, m);
            const LuaMemberInfo* prev = cls->binder->currentProperty;
            cls->binder->currentProperty = m;
            int r = m->def->setter(L);
            cls->binder->currentProperty = prev;
            return r;
        }
        return memberError(L, cls, "property");
    }
    if (lua_type(L, 2) == LUA_TNUMBER && cls->def.newIndexNumber) {
        cls->binder->currentProperty = nullptr;
        return cls->def.newIndexNumber(L);
    }
    return memberError(L, cls, "property");
}

// Also reachable by scripts (getmetatable(v).__gc(x)): anything but a userdata is an error; a
// userdata that is not an instance of this class (a moved metatable) is left alone, since the
// collector calls this too and must not raise.
int instanceGc(lua_State* L) {
    const LuaClassInfo* cls = upClass(L);
    if (lua_type(L, 1) != LUA_TUSERDATA) {
        pushMessage(L, cls->name() + ".__gc: bad self (expected " + cls->name() + ", got " + LuaDescribe(L, 1) + ")");
        return lua_error(L);
    }
    if (LuaClassOf(L, 1) != cls) return 0;
    LuaUserdata* ud = header(L, 1);
    // A Value userdata owns its object, so the tag's destroy function runs on it. Object holders
    // own nothing and skip both releases.
    if (ud->holder == LuaHolder::Value && ud->ptr && cls->tag->destroy) cls->tag->destroy(ud->ptr);
    // Lua frees the userdata's bytes without running C++ destructors, so the shared_ptr stored
    // inside must be destroyed by hand to drop its reference.
    if (ud->holder == LuaHolder::Shared) ud->owner().~shared_ptr();
    ud->holder = LuaHolder::Object;  // finalized: nothing left to release, reads as destroyed
    ud->ref = {};
    return 0;
}

// Objects print by name, so one called Lamp of class Light gives "Lamp (Light)"; other holders
// print the class and address.
int instanceToString(lua_State* L) {
    const LuaClassInfo* cls = upClass(L);
    if (LuaClassOf(L, 1) != cls) {
        pushMessage(L, cls->name() + ".__tostring: bad self (expected " + cls->name() + ", got " + LuaDescribe(L, 1) + ")");
        return lua_error(L);
    }
    LuaUserdata* ud = header(L, 1);
    if (ud->holder == LuaHolder::Object) {
        Object* obj = Object::Resolve(ud->ref);
        if (!obj) {
            lua_pushfstring(L, "null (%s, destroyed)", cls->name().c_str());
        } else {
            lua_pushfstring(L, "%s (%s)", obj->name().c_str(), cls->name().c_str());
        }
        return 1;
    }
    lua_pushfstring(L, "%s: %p", cls->name().c_str(), ud->ptr);
    return 1;
}

// Class table __index: static properties, then the base class's table.
int staticIndex(lua_State* L) {
    // Reached only for keys absent from the class table itself. A name found nowhere gives nil,
    // not an error.
    const LuaClassInfo* cls = upClass(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (const LuaMemberInfo* m = cls->statics.find(lua_tostring(L, 2))) return m->def->getter(L);
    }
    if (cls->base) {
        // The base is looked up by its global name on each miss. lua_gettable honours that table's
        // own __index, so the search climbs the whole chain.
        lua_getglobal(L, cls->base->name().c_str());
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int staticNewIndex(lua_State* L) {
    const LuaClassInfo* cls = upClass(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (const LuaMemberInfo* m = cls->statics.find(lua_tostring(L, 2))) {
            if (!m->def->setter) {
                pushMessage(L, m->qualifiedName + " is read-only");
                return lua_error(L);
            }
            return m->def->setter(L);
        }
    }
    lua_rawset(L, 1);  // scripts may add their own helpers to a class table
    return 0;
}

// Class(...) calls Class.New(...).
int staticCall(lua_State* L) {
    // lua_getfield also honours staticIndex, so a class without its own New finds an inherited
    // one.
    lua_getfield(L, 1, "New");
    if (!lua_isfunction(L, -1)) {
        pushMessage(L, upClass(L)->name() + " cannot be constructed");
        return lua_error(L);
    }
    // Puts New where the class table was: Class, a, b, New becomes New, a, b, and the call passes
    // 3 - 1 = 2 arguments. Afterwards only the results are on the stack, so its height is their
    // number.
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Valid names are plain fields of the enum table, so this runs only for a missing key and can
// always raise.
int enumIndex(lua_State* L) {
    auto* def = static_cast<const LuaEnumDef*>(lua_touserdata(L, lua_upvalueindex(1)));
    {
        std::string names;
        for (auto& [n, v] : def->values) names += (names.empty() ? "" : ", ") + n;
        std::string key = lua_type(L, 2) == LUA_TSTRING ? std::string(lua_tostring(L, 2)) : LuaDescribe(L, 2);
        pushMessage(L, def->name + " has no value '" + key + "' (valid: " + names + ")");
    }
    return lua_error(L);
}

int enumNewIndex(lua_State* L) {
    auto* def = static_cast<const LuaEnumDef*>(lua_touserdata(L, lua_upvalueindex(1)));
    pushMessage(L, def->name + " is read-only");
    return lua_error(L);
}

}  // namespace


// Builds an open-addressing table whose capacity is a power of two, at least 8 and at least twice
// the entry count, so probing always meets an empty slot. Five entries need 10 and get 16; m_Shift
// then drops from 64 to 60, leaving 4 bits, enough for 16 slots.
void LuaNameMap::build(const std::vector<std::pair<const char*, const LuaMemberInfo*>>& entries) {
    size_t cap = 8;
    while (cap < entries.size() * 2) cap <<= 1;
    m_Slots.assign(cap, {nullptr, nullptr});
    m_Mask = cap - 1;
    m_Shift = 64;
    for (size_t c = cap; c > 1; c >>= 1) --m_Shift;
    for (const auto& e : entries) {
        size_t i = index(e.first);
        while (m_Slots[i].first && m_Slots[i].first != e.first) i = (i + 1) & m_Mask;
        // The probe stopped at a free slot or at the same name address, so a repeated name
        // overwrites the earlier entry.
        m_Slots[i] = e;
    }
}

// Null objects become nil. Failure is a C++ exception, not a Lua error, so the caller must be
// prepared to catch it.
void LuaPushObject(lua_State* L, Object* obj, const LuaTypeTag* staticTag) {
    if (IsNull(obj)) {
        lua_pushnil(L);
        return;
    }
    LuaBinder* binder = LuaBinder::From(L);
    if (!binder) throw LuaScriptError("no binder in this VM");
    binder->pushObject(L, obj, staticTag);
}


LuaBinder::LuaBinder(lua_State* L) : m_L(L) {
    lua_pushlightuserdata(L, &kBinderKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // The cache from instance ID to userdata has weak values, so it does not keep a userdata alive
    // that scripts have dropped.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    m_CacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Class data goes away with the binder, so this thread's class cache is emptied first.
LuaBinder::~LuaBinder() { LuaClearClassCache(); }

// Returns null when no binder was registered in this VM, as the registry lookup then gives nil.
LuaBinder* LuaBinder::From(lua_State* L) {
    lua_pushlightuserdata(L, &kBinderKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* b = static_cast<LuaBinder*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return b;
}

const LuaClassInfo* LuaBinder::findClass(std::string_view name) const {
    auto it = m_ByName.find(std::string(name));
    return it == m_ByName.end() ? nullptr : it->second;
}

const LuaClassInfo* LuaBinder::classOf(const LuaTypeTag* tag) const {
    auto it = m_ByTag.find(tag);
    return it == m_ByTag.end() ? nullptr : it->second;
}

void LuaBinder::pushObject(lua_State* L, Object* obj, const LuaTypeTag* staticTag) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_CacheRef);
    // An object already known to Lua is pushed as the same userdata, so it compares equal to
    // itself and works as a table key.
    lua_rawgeti(L, -1, obj->GetInstanceID());
    if (!lua_isnil(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    // The object's own type is tried first, so a derived object passed as its base still shows its
    // derived members. If that type is not bound, or is not a kind of staticTag, the declared
    // class is used.
    const LuaClassInfo* cls = findClass(obj->typeName());
    if (!cls || !cls->tag->isA(staticTag)) cls = classOf(staticTag);
    if (!cls) {
        // Takes the cache table off again so that the stack is balanced when the exception leaves.
        lua_pop(L, 1);
        throw LuaScriptError("class " + staticTag->name + " is not bound in this VM");
    }
    void* mem = lua_newuserdata(L, sizeof(LuaUserdata));
    auto* ud = new (mem) LuaUserdata();
    ud->holder = LuaHolder::Object;
    ud->tag = cls->tag;
    ud->ref = obj->ref();
    ud->instanceId = obj->GetInstanceID();
    // Picks the metatable without __gc: the userdata only refers to the object and has nothing to
    // release.
    lua_pushlightuserdata(L, LuaMetatableKey(cls->tag, false));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // Stores the copy in the cache table, which is then removed from below, leaving just the
    // userdata.
    lua_rawseti(L, -3, obj->GetInstanceID());
    lua_remove(L, -2);
}

bool LuaBinder::install(const LuaBindingSet& set) {
    bool ok = true;
    // Bases first: repeat passes until nothing more can be installed.
    std::vector<const LuaClassDef*> pending;
    for (const auto& c : set.classes()) pending.push_back(&c);
    // With the order C (base B), B (base A), A, the first pass installs A, the second B and the
    // third C.
    while (!pending.empty()) {
        size_t before = pending.size();
        for (auto it = pending.begin(); it != pending.end();) {
            const LuaClassDef* d = *it;
            std::string base = d->resolvedBaseName();
            if (base.empty() || findClass(base)) {
                installClass(*d);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // A pass without progress means a base is missing or the classes derive from each other in
        // a circle. They are reported and left out, while enums and installers below still run.
        if (pending.size() == before) {
            for (auto* d : pending)
                Log::Error("Lua binding: class " + d->name + " has unknown base " + d->resolvedBaseName());
            ok = false;
            break;
        }
    }
    for (const auto& e : set.enums()) installEnum(e);
    for (const auto& i : set.installers()) i.install(m_L);
    return ok;
}

namespace {

void pushMemberFunction(lua_State* L, const LuaMemberInfo* info) {
    lua_pushlightuserdata(L, const_cast<LuaMemberInfo*>(info));
    const auto& ovs = info->def->overloads;
    // A single overload is bound directly and skips the choice in dispatch. Both forms find the
    // member in upvalue 1, so info must live as long as the closure.
    lua_pushcclosure(L, ovs.size() == 1 ? ovs.front().fn : &dispatch, 1);
}

void pushClosure(lua_State* L, lua_CFunction fn, const LuaClassInfo* cls) {
    lua_pushlightuserdata(L, const_cast<LuaClassInfo*>(cls));
    lua_pushcclosure(L, fn, 1);
}

}  // namespace

bool LuaBinder::installClass(const LuaClassDef& d) {
    lua_State* L = m_L;
    int top = lua_gettop(L);
    if (m_ByName.count(d.name)) Log::Warning("Lua binding: class " + d.name + " bound twice; the later one wins");
    auto owned = std::make_unique<LuaClassInfo>();
    LuaClassInfo* cls = owned.get();
    cls->binder = this;
    // The definition is copied, and the member pointers taken below point into this copy rather
    // than into the caller's set.
    cls->def = d;
    cls->tag = d.tag;
    std::string baseName = d.resolvedBaseName();
    cls->base = baseName.empty() ? nullptr : findClass(baseName);
    // A class bound earlier under the same name stays in this list, because its closures still
    // point to it; only the lookups move to the new one.
    m_Classes.push_back(std::move(owned));
    m_ByName[d.name] = cls;
    m_ByTag[d.tag] = cls;

    // Instance members: own first, then inherited ones not redefined here.
    std::vector<const LuaMemberDef*> flat;
    auto hasName = [&](const std::string& n) {
        return std::any_of(flat.begin(), flat.end(), [&](const LuaMemberDef* m) { return m->name == n; });
    };
    for (const auto& m : cls->def.members) flat.push_back(&m);
    // Goes from the nearest base outwards, so the closest definition of a name wins. Functions,
    // values and static properties are left out because scripts reach those through staticIndex.
    for (const LuaClassInfo* b = cls->base; b; b = b->base)
        for (const auto& m : b->def.members)
            if ((m.kind == LuaMemberKind::Method || m.kind == LuaMemberKind::Property) && !hasName(m.name))
                flat.push_back(&m);

    lua_newtable(L);  // slot table: instance functions by slot, and the anchored member names
    int slots = lua_gettop(L);
    lua_newtable(L);  // class table (global)
    int table = lua_gettop(L);
    std::vector<std::pair<const char*, const LuaMemberInfo*>> instance, statics;
    int nextSlot = 1;
    for (const LuaMemberDef* m : flat) {
        auto info = std::make_unique<LuaMemberInfo>();
        info->qualifiedName = d.name + "." + m->name;
        info->kind = m->kind;
        info->def = m;
        info->owner = cls;
        // Inherited definitions lie in a base's member array, so the address range tells them
        // apart. Only own methods go into the class table; inherited ones are found through the
        // base's table.
        bool own = m >= cls->def.members.data() && m < cls->def.members.data() + cls->def.members.size();
        lua_pushlstring(L, m->name.data(), m->name.size());
        const char* interned = lua_tostring(L, -1);
        // Using the name as a key keeps the string alive. String keys cannot clash with the
        // integer slots in the same table.
        lua_pushboolean(L, 1);
        lua_rawset(L, slots);
        switch (m->kind) {
        case LuaMemberKind::Method:
            info->slot = nextSlot++;
            pushMemberFunction(L, info.get());
            lua_pushvalue(L, -1);
            lua_rawseti(L, slots, info->slot);
            if (own) lua_setfield(L, table, m->name.c_str());
            else lua_pop(L, 1);
            instance.emplace_back(interned, info.get());
            break;
        case LuaMemberKind::Property:
            instance.emplace_back(interned, info.get());
            break;
        case LuaMemberKind::Function:
            pushMemberFunction(L, info.get());
            lua_setfield(L, table, m->name.c_str());
            break;
        case LuaMemberKind::Value:
            m->pushValue(L);
            lua_setfield(L, table, m->name.c_str());
            break;
        case LuaMemberKind::StaticProperty:
            statics.emplace_back(interned, info.get());
            break;
        }
        // Moving the unique_ptr does not move the LuaMemberInfo, so the pointers already held by
        // closures and name lists stay valid.
        cls->own.push_back(std::move(info));
    }
    cls->members.build(instance);
    cls->statics.build(statics);
    // NOTE: lookups go by the interned names' addresses, so the names must never be collected;
    // method-only classes keep no other reference to the slot table that anchors them.
    lua_pushvalue(L, slots);
    luaL_ref(L, LUA_REGISTRYINDEX);

    // Looking one level up is enough, since the base was installed earlier and already took over
    // its own base's handler. This must come before methodsOnly is worked out, which depends on
    // it.
    if (!cls->def.indexNumber && cls->base) cls->def.indexNumber = cls->base->def.indexNumber;
    if (!cls->def.newIndexNumber && cls->base) cls->def.newIndexNumber = cls->base->def.newIndexNumber;
    // Classes without properties or numeric keys index a plain method table: the lookup stays in
    // the VM, which measured about twice as fast as a C __index (bench/lua).
    bool methodsOnly = !cls->def.indexNumber && std::none_of(flat.begin(), flat.end(), [](const LuaMemberDef* m) {
        return m->kind == LuaMemberKind::Property;
    });
    int methodTable = 0;
    if (methodsOnly) {
        lua_createtable(L, 0, static_cast<int>(instance.size()));
        methodTable = lua_gettop(L);
        // Without properties, every entry here is a method, so each has a slot to copy from.
        for (const auto& [name, info] : instance) {
            lua_pushstring(L, name);
            lua_rawgeti(L, slots, info->slot);
            lua_rawset(L, methodTable);
        }
        lua_createtable(L, 0, 1);
        // Valid methods are found as plain fields, so only a missing name gets to this closure and
        // raises.
        pushClosure(L, &methodTableMiss, cls);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, methodTable);
    }

    // Instance metatables, with and without a finalizer; both identify the class.
    std::vector<const LuaClassInfo*> chain;
    // Inserting at the front puts the root class first, the order that the metamethod loop needs.
    for (const LuaClassInfo* c = cls; c; c = c->base) chain.insert(chain.begin(), c);
    for (bool finalized : {false, true}) {
        lua_newtable(L);
        int mt = lua_gettop(L);
        lua_pushlightuserdata(L, &kLuaClassKey);
        lua_pushlightuserdata(L, cls);
        lua_rawset(L, mt);
        if (methodsOnly) {
            lua_pushvalue(L, methodTable);
        } else {
            lua_pushlightuserdata(L, cls);
            // The slot table goes in as upvalue 2, where instanceIndex fetches methods.
            lua_pushvalue(L, slots);
            lua_pushcclosure(L, &instanceIndex, 2);
        }
        lua_setfield(L, mt, "__index");
        pushClosure(L, &instanceNewIndex, cls);
        lua_setfield(L, mt, "__newindex");
        if (finalized) {
            pushClosure(L, &instanceGc, cls);
            lua_setfield(L, mt, "__gc");
        }
        pushClosure(L, &instanceToString, cls);
        lua_setfield(L, mt, "__tostring");
        lua_pushstring(L, d.name.c_str());
        lua_setfield(L, mt, "__name");
        // Metamethods written in C++, the base's first so this class's win.
        for (const LuaClassInfo* c : chain) {
            // Set after the built-in entries, so a metamethod declared here, such as __tostring,
            // replaces the one above.
            for (const auto& [event, fn] : c->def.metamethods) {
                auto info = std::make_unique<LuaMemberInfo>();
                // Named after this class even when the function comes from a base, and kept in own
                // because the closure points to it.
                info->qualifiedName = d.name + "." + event;
                info->owner = cls;
                lua_pushlightuserdata(L, info.get());
                lua_pushcclosure(L, fn, 1);
                lua_setfield(L, mt, event.c_str());
                cls->own.push_back(std::move(info));
            }
        }
        // Registered by tag and finalizer choice, which is how pushObject finds it. Binding a
        // class again under the same tag replaces the entry.
        lua_pushlightuserdata(L, LuaMetatableKey(d.tag, finalized));
        lua_pushvalue(L, mt);
        lua_rawset(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);
    }

    // Class table metatable: static properties, inherited statics, construction by call.
    lua_newtable(L);
    pushClosure(L, &staticIndex, cls);
    lua_setfield(L, -2, "__index");
    pushClosure(L, &staticNewIndex, cls);
    lua_setfield(L, -2, "__newindex");
    pushClosure(L, &staticCall, cls);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, table);
    lua_pushvalue(L, table);
    lua_setglobal(L, d.name.c_str());
    // Drops the slot, class and method tables left on the stack; the registry, metatables and
    // global keep what is still needed.
    lua_settop(L, top);
    return true;
}

void LuaBinder::installEnum(const LuaEnumDef& def) {
    lua_State* L = m_L;
    // The closures below keep a raw pointer to the definition, so it is a copy owned by m_Enums
    // and not the caller's.
    auto* kept = new LuaEnumDef(def);
    m_Enums.emplace_back(kept);
    lua_createtable(L, 0, static_cast<int>(def.values.size()));
    for (auto& [n, v] : kept->values) {
        lua_pushnumber(L, v);
        lua_setfield(L, -2, n.c_str());
    }
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, kept);
    lua_pushcclosure(L, &enumIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, kept);
    lua_pushcclosure(L, &enumNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setglobal(L, kept->name.c_str());
}

}  // namespace bv
