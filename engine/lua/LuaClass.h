#pragma once
// Builders for the declarative binding lists:
//
//   auto c = set.addClass<Thing>("Thing").base<Object>();
//   c.method<&Thing::Move>("Move", {"dx", "dy"})
//    .method<[](Thing& t, std::string_view s) { t.Move(s); }>("Move", {"where"})  // overload
//    .property<&Thing::speed, &Thing::setSpeed>("speed")
//    .function<&Thing::Create>("Create")
//    .value("Limit", 10);
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypeNames.h"
#include "engine/lua/LuaCall.h"
#include "engine/lua/LuaClassDef.h"

namespace bv {

template <class T>
class LuaClassBuilder {
public:
    explicit LuaClassBuilder(LuaClassDef& def) : m_Def(&def) {}

    template <class B>
    LuaClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        static_assert(std::is_base_of_v<Object, B> == std::is_base_of_v<Object, T>);
        LuaTypeTag* tag = TagOf<T>();
        tag->base = TagOf<B>();
        tag->toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        m_Def->baseName = TagOf<B>()->name;
        m_Def->baseTag = TagOf<B>();
        // Lookups by type name (GetComponent("Renderer")) follow the same chain.
        if constexpr (std::is_base_of_v<Component, T>) ComponentTypeNames::RegisterBase(tag->name, m_Def->baseName);
        return *this;
    }

    // Methods take self (obj:Name(...)); binding a name again adds an overload, chosen by the
    // number and Lua types of the arguments in the order they were added.
    template <auto F>
    LuaClassBuilder& method(const std::string& name, std::initializer_list<const char*> params = {}) {
        addOverload(name, LuaMemberKind::Method, LuaBound<F, true>::def(names(params)));
        return *this;
    }

    // A hand-written C function as a method or static (its own checks; any argument count).
    LuaClassBuilder& raw(const std::string& name, lua_CFunction fn, bool isMethod,
                         std::vector<std::string> paramTypes = {}, std::string returnType = {},
                         std::vector<std::string> paramNames = {}) {
        LuaOverloadDef ov;
        ov.paramNames = std::move(paramNames);
        ov.fn = fn;
        ov.minArgs = 0;
        ov.maxArgs = 255;
        ov.paramTypes = std::move(paramTypes);
        ov.returnType = std::move(returnType);
        addOverload(name, isMethod ? LuaMemberKind::Method : LuaMemberKind::Function, std::move(ov));
        return *this;
    }

    // Static functions (Class.Name(...)).
    template <auto F>
    LuaClassBuilder& function(const std::string& name, std::initializer_list<const char*> params = {}) {
        addOverload(name, LuaMemberKind::Function, LuaBound<F, false>::def(names(params)));
        return *this;
    }

    // G (and S when given): data member, member function or lambda over self.
    template <auto G, auto S = nullptr>
    LuaClassBuilder& property(const std::string& name) {
        LuaMemberDef& m = member(name, LuaMemberKind::Property);
        m.getter = &LuaGetterThunk<T, G>;
        m.trustedGetter = &LuaTrustedGetterThunk<T, G>;
        m.selfTag = TagOf<T>();
        if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
            m.setter = &LuaSetterThunk<T, S>;
            m.trustedSetter = &LuaTrustedSetterThunk<T, S>;
        }
        m.type = getterType<G>();
        return *this;
    }

    // A read-write property straight from a data member.
    template <auto M>
    LuaClassBuilder& field(const std::string& name) {
        return property<M, M>(name);
    }

    template <auto G, auto S = nullptr>
    LuaClassBuilder& staticProperty(const std::string& name) {
        LuaMemberDef& m = member(name, LuaMemberKind::StaticProperty);
        m.getter = &LuaStaticGetterThunk<G>;
        if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) m.setter = &LuaStaticSetterThunk<S>;
        m.type = LuaResultName<typename LuaFnTraits<decltype(G)>::Result>();
        return *this;
    }

    // A static property written against the stack: get pushes the value (stack: class table, key).
    LuaClassBuilder& rawStaticProperty(const std::string& name, lua_CFunction get, std::string type,
                                       lua_CFunction set = nullptr) {
        LuaMemberDef& m = member(name, LuaMemberKind::StaticProperty);
        m.getter = get;
        m.setter = set;
        m.type = std::move(type);
        return *this;
    }

    template <class V>
    LuaClassBuilder& value(const std::string& name, V v) {
        LuaMemberDef& m = member(name, LuaMemberKind::Value);
        m.type = LuaParam<V>::typeName();
        m.pushValue = [v](lua_State* L) { LuaPush(L, v); };
        return *this;
    }

    LuaClassBuilder& metamethod(const std::string& event, lua_CFunction fn) {
        m_Def->metamethods.emplace_back(event, fn);
        return *this;
    }

    // __tostring from a callable over self returning a string.
    template <auto F>
    LuaClassBuilder& tostring() {
        return metamethod("__tostring", &LuaBound<F, true>::thunk);
    }
    // __eq from a callable (self, other) returning bool.
    template <auto F>
    LuaClassBuilder& eq() {
        return metamethod("__eq", &LuaBound<F, true>::thunk);
    }

    LuaClassBuilder& indexer(lua_CFunction get, lua_CFunction set = nullptr) {
        m_Def->indexNumber = get;
        m_Def->newIndexNumber = set;
        return *this;
    }

    LuaClassBuilder& doc(std::string text) {
        m_Def->doc = std::move(text);
        return *this;
    }
    // Annotation of the member added last.
    LuaClassBuilder& memberDoc(std::string text) {
        if (!m_Def->members.empty()) m_Def->members.back().doc = std::move(text);
        return *this;
    }

    LuaClassDef& def() { return *m_Def; }

private:
    static std::vector<std::string> names(std::initializer_list<const char*> params) {
        return std::vector<std::string>(params.begin(), params.end());
    }

    template <auto G>
    static std::string getterType() {
        if constexpr (std::is_member_object_pointer_v<decltype(G)>) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*G)>;
            return LuaParam<V>::typeName();
        } else {
            return LuaResultName<typename LuaFnTraits<decltype(G)>::Result>();
        }
    }

    LuaMemberDef& member(const std::string& name, LuaMemberKind kind) {
        for (auto& m : m_Def->members)
            if (m.name == name) {
                m.kind = kind;
                return m;
            }
        m_Def->members.push_back(LuaMemberDef{});
        m_Def->members.back().name = name;
        m_Def->members.back().kind = kind;
        return m_Def->members.back();
    }

    void addOverload(const std::string& name, LuaMemberKind kind, LuaOverloadDef ov) {
        member(name, kind).overloads.push_back(std::move(ov));
    }

    LuaClassDef* m_Def;
};

// One subsystem's exports: classes, enums and plain installers, in installation order.
class LuaBindingSet {
public:
    template <class T>
    LuaClassBuilder<T> addClass(const std::string& name) {
        LuaTypeTag* tag = TagOf<T>();
        tag->name = name;
        m_Classes.push_back(LuaClassDef{});
        m_Classes.back().name = name;
        m_Classes.back().tag = tag;
        if (tag->base) {
            m_Classes.back().baseName = tag->base->name;
            m_Classes.back().baseTag = tag->base;
        }
        return LuaClassBuilder<T>(m_Classes.back());
    }

    template <LuaBoundEnum E>
    LuaEnumDef& addEnum(std::string doc = {}) {
        LuaEnumDef d;
        d.name = LuaEnumTraits<E>::name;
        for (auto& [n, v] : LuaEnumTraits<E>::values)
            d.values.emplace_back(n, double(static_cast<std::underlying_type_t<E>>(v)));
        d.doc = std::move(doc);
        m_Enums.push_back(std::move(d));
        return m_Enums.back();
    }

    void addInstaller(LuaInstallerDef def) { m_Installers.push_back(std::move(def)); }

    const std::deque<LuaClassDef>& classes() const { return m_Classes; }
    const std::deque<LuaEnumDef>& enums() const { return m_Enums; }
    const std::deque<LuaInstallerDef>& installers() const { return m_Installers; }

private:
    std::deque<LuaClassDef> m_Classes;
    std::deque<LuaEnumDef> m_Enums;
    std::deque<LuaInstallerDef> m_Installers;
};

}  // namespace bv
