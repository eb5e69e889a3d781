#pragma once
// Generated C functions for bound callables. Arguments are checked before the call; every C++
// object of a call is gone before a Lua error is raised (the error is pushed, the scope closes,
// then lua_error runs).
#include <lua.hpp>

#include <array>
#include <exception>
#include <string>
#include <tuple>
#include <utility>

#include "engine/lua/LuaClassDef.h"
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/lua/LuaStack.h"

namespace bv {

// Per-VM record of one bound member, the upvalue of its C functions (for messages and overloads).
struct LuaMemberInfo;
// "Class.member" of the running bound function, or "?" outside one.
const char* LuaCurrentMemberName(lua_State* L);
// Pushes the message of a failed call; the caller returns lua_error(L) after its scope closes.
void LuaPushArgError(lua_State* L, const LuaArgError& e);
void LuaPushCallError(lua_State* L, const char* what);
// Pushes "expected N arguments" messages.
void LuaPushArityError(lua_State* L, int got, int min, int max);
// Names member (a LuaMemberInfo of a property) in the messages pushed next; the trusted property
// thunks call it only on their error path.
void LuaNameRunningProperty(const void* member);
// Self of a method: throws LuaArgError index 0 (wrong self) or LuaScriptError (destroyed).
void* LuaCheckSelf(lua_State* L, const LuaTypeTag* want);

template <class Tuple>
struct LuaParamList;
template <class... P>
struct LuaParamList<std::tuple<P...>> {
    static constexpr size_t size = sizeof...(P);
    static constexpr std::array<bool, sizeof...(P)> consumes = {LuaParam<P>::consumes...};
    // Lua argument offset (0-based) of each parameter.
    static constexpr std::array<int, sizeof...(P)> offsets = [] {
        std::array<int, sizeof...(P)> o{};
        int k = 0;
        for (size_t i = 0; i < sizeof...(P); ++i) {
            o[i] = k;
            if (consumes[i]) ++k;
        }
        return o;
    }();
    static constexpr int maxArgs = [] {
        int k = 0;
        for (bool c : consumes) k += c ? 1 : 0;
        return k;
    }();
    static constexpr int minArgs = [] {
        constexpr std::array<bool, sizeof...(P)> opt = {LuaParam<P>::optional...};
        int k = 0, last = 0;
        for (size_t i = 0; i < sizeof...(P); ++i) {
            if (consumes[i]) ++k;
            if (consumes[i] && !opt[i]) last = k;
        }
        return last;
    }();

    template <size_t... I>
    static auto read([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        return std::tuple<decltype(LuaCheck<P>(L, 0, 0))...>{LuaCheck<P>(L, first + offsets[I], offsets[I] + 1)...};
    }
    static auto read(lua_State* L, int first) { return read(L, first, std::index_sequence_for<P...>{}); }

    template <size_t... I>
    static bool matches([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        return (LuaParam<P>::is(L, first + offsets[I]) && ...);
    }
    static bool matches(lua_State* L, int first) { return matches(L, first, std::index_sequence_for<P...>{}); }

    static std::vector<std::string> typeNames() {
        std::vector<std::string> out;
        size_t i = 0;
        ((consumes[i++] ? out.push_back(LuaParam<P>::typeName()) : void()), ...);
        return out;
    }
};

template <class R>
std::string LuaResultName() {
    if constexpr (std::is_void_v<R>) return "";
    else return LuaParam<std::remove_cvref_t<R>>::typeName();
}

template <class R, class Fn>
int LuaPushResult(lua_State* L, Fn&& fn) {
    if constexpr (std::is_void_v<R>) {
        fn();
        return 0;
    } else {
        LuaPush(L, fn());
        return 1;
    }
}

// What a callable F bound as a method (Method=true) or a plain function looks like to Lua.
template <auto F, bool Method>
struct LuaBound {
    using Traits = LuaFnTraits<decltype(F)>;
    using R = typename Traits::Result;
    static constexpr bool implicitSelf = Traits::isMember;
    static constexpr bool explicitSelf = Method && !implicitSelf;
    using Params = std::conditional_t<explicitSelf, typename LuaTupleTail<typename Traits::Params>::Type,
                                      typename Traits::Params>;
    using List = LuaParamList<Params>;
    // The class of self (T, without reference or pointer).
    struct NoSelf {};
    using SelfType = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<std::conditional_t<
        implicitSelf, typename Traits::Self,
        std::conditional_t<explicitSelf, typename LuaTupleTail<typename Traits::Params>::Head, NoSelf>>>>>;
    static constexpr int first = Method ? 2 : 1;

    static SelfType& self(lua_State* L) {
        void* p = LuaCheckSelf(L, TagOf<SelfType>());
        if constexpr (std::is_base_of_v<Object, SelfType>)
            return *static_cast<SelfType*>(static_cast<Object*>(p));
        else
            return *static_cast<SelfType*>(p);
    }

    static int invoke(lua_State* L) {
        int n = lua_gettop(L) - (Method ? 1 : 0);
        // Wrong self is reported before the arity.
        [[maybe_unused]] auto* s = [&] {
            if constexpr (Method) return &self(L);
            else return static_cast<void*>(nullptr);
        }();
        if (n < List::minArgs || n > List::maxArgs) {
            LuaPushArityError(L, n, List::minArgs, List::maxArgs);
            return -1;
        }
        auto args = List::read(L, first);
        return LuaPushResult<R>(L, [&]() -> decltype(auto) {
            if constexpr (implicitSelf) {
                return std::apply([&](auto&&... a) -> decltype(auto) { return (s->*F)(std::forward<decltype(a)>(a)...); }, args);
            } else if constexpr (explicitSelf) {
                using Head = typename LuaTupleTail<typename Traits::Params>::Head;
                return std::apply([&](auto&&... a) -> decltype(auto) {
                    if constexpr (std::is_pointer_v<Head>) return F(s, std::forward<decltype(a)>(a)...);
                    else return F(*s, std::forward<decltype(a)>(a)...);
                }, args);
            } else {
                return std::apply([&](auto&&... a) -> decltype(auto) { return F(std::forward<decltype(a)>(a)...); }, args);
            }
        });
    }

    static int thunk(lua_State* L) {
        int r = -1;
        try {
            r = invoke(L);
        } catch (const LuaArgError& e) {
            LuaPushArgError(L, e);
        } catch (const std::exception& e) {
            LuaPushCallError(L, e.what());
        }
        if (r < 0) return lua_error(L);
        return r;
    }

    static bool matches(lua_State* L) {
        if constexpr (Method) {
            if (!LuaIsClass(L, 1, TagOf<SelfType>())) return false;
        }
        return List::matches(L, first);
    }

    static LuaOverloadDef def(std::vector<std::string> names) {
        LuaOverloadDef d;
        d.fn = &thunk;
        d.minArgs = List::minArgs;
        d.maxArgs = List::maxArgs;
        d.matches = &matches;
        d.paramTypes = List::typeNames();
        d.paramNames = std::move(names);
        d.returnType = LuaResultName<R>();
        return d;
    }
};

// A checked self pointer (Object holders give the Object*) as T.
template <class T>
T* LuaSelfAs(void* p) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(static_cast<Object*>(p));
    else return static_cast<T*>(p);
}

// Property access: G/S are data members, member functions or lambdas over self. The trusted
// forms get self from __index/__newindex, which checked it; the plain forms check it themselves
// (a getter called directly, or a userdata the quick check did not vouch for).
template <class T, auto G>
int LuaTrustedGetterThunk(lua_State* L, void* p, const void* member) {
    int r = -1;
    try {
        T& self = *LuaSelfAs<T>(p);
        if constexpr (std::is_member_object_pointer_v<decltype(G)>)
            LuaPush(L, self.*G);
        else if constexpr (std::is_member_function_pointer_v<decltype(G)>)
            LuaPush(L, (self.*G)());
        else
            LuaPush(L, G(self));
        r = 1;
    } catch (const LuaArgError& e) {
        LuaNameRunningProperty(member);
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaNameRunningProperty(member);
        LuaPushCallError(L, e.what());
    }
    if (r < 0) return lua_error(L);
    return r;
}

template <class T, auto G>
int LuaGetterThunk(lua_State* L) {
    void* p = nullptr;
    try {
        p = LuaCheckSelf(L, TagOf<T>());
    } catch (const LuaArgError& e) {
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    if (!p) return lua_error(L);
    return LuaTrustedGetterThunk<T, G>(L, p, nullptr);
}

template <class F>
struct LuaSetterValue;
template <class C, class V>
struct LuaSetterValue<V C::*> { using Type = V; };
template <class C, class R, class V>
struct LuaSetterValue<R (C::*)(V)> { using Type = V; };
template <class C, class R, class V>
struct LuaSetterValue<R (C::*)(V) noexcept> { using Type = V; };

template <class T, auto S>
int LuaTrustedSetterThunk(lua_State* L, void* p, const void* member) {
    int r = -1;
    try {
        T& self = *LuaSelfAs<T>(p);
        if constexpr (std::is_member_pointer_v<decltype(S)>) {
            using V = typename LuaSetterValue<decltype(S)>::Type;
            decltype(auto) v = LuaCheck<V>(L, 3, 1);
            if constexpr (std::is_member_object_pointer_v<decltype(S)>) self.*S = v;
            else (self.*S)(v);
        } else {
            using V = std::tuple_element_t<1, typename LuaFnTraits<decltype(S)>::Params>;
            decltype(auto) v = LuaCheck<V>(L, 3, 1);
            S(self, v);
        }
        r = 0;
    } catch (const LuaArgError& e) {
        LuaNameRunningProperty(member);
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaNameRunningProperty(member);
        LuaPushCallError(L, e.what());
    }
    if (r < 0) return lua_error(L);
    return r;
}

template <class T, auto S>
int LuaSetterThunk(lua_State* L) {
    void* p = nullptr;
    try {
        p = LuaCheckSelf(L, TagOf<T>());
    } catch (const LuaArgError& e) {
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    if (!p) return lua_error(L);
    return LuaTrustedSetterThunk<T, S>(L, p, nullptr);
}

// Static property: G() and S(value).
template <auto G>
int LuaStaticGetterThunk(lua_State* L) {
    int r = -1;
    try {
        LuaPush(L, G());
        r = 1;
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    if (r < 0) return lua_error(L);
    return r;
}

template <auto S>
int LuaStaticSetterThunk(lua_State* L) {
    int r = -1;
    try {
        using V = std::tuple_element_t<0, typename LuaFnTraits<decltype(S)>::Params>;
        decltype(auto) v = LuaCheck<V>(L, 3, 1);
        S(v);
        r = 0;
    } catch (const LuaArgError& e) {
        LuaPushArgError(L, e);
    } catch (const std::exception& e) {
        LuaPushCallError(L, e.what());
    }
    if (r < 0) return lua_error(L);
    return r;
}

}  // namespace bv
