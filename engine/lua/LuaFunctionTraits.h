#pragma once
// Compile-time facts about a bound callable: free function, member function or capture-less lambda.
#include <tuple>
#include <type_traits>

namespace bv {

template <class F>
struct LuaFnTraits : LuaFnTraits<decltype(&F::operator())> {
    static constexpr bool isMember = false;  // a lambda: its first parameter is self, if any
};

template <class R, class... A>
struct LuaFnTraits<R (*)(A...)> {
    using Result = R;
    using Params = std::tuple<A...>;
    using Self = void;
    static constexpr bool isMember = false;
};
template <class R, class... A>
struct LuaFnTraits<R (*)(A...) noexcept> : LuaFnTraits<R (*)(A...)> {};

#define BV_LUA_MEMBER_TRAITS(CV)                                    \
    template <class R, class C, class... A>                         \
    struct LuaFnTraits<R (C::*)(A...) CV> {                         \
        using Result = R;                                           \
        using Params = std::tuple<A...>;                            \
        using Self = CV C;                                          \
        static constexpr bool isMember = true;                      \
    };                                                              \
    template <class R, class C, class... A>                         \
    struct LuaFnTraits<R (C::*)(A...) CV noexcept> : LuaFnTraits<R (C::*)(A...) CV> {};
BV_LUA_MEMBER_TRAITS()
BV_LUA_MEMBER_TRAITS(const)
#undef BV_LUA_MEMBER_TRAITS

// Drops the first element of a tuple type (self of a free-function method).
template <class T>
struct LuaTupleTail;
template <>
struct LuaTupleTail<std::tuple<>> {
    using Head = void;
    using Type = std::tuple<>;
};
template <class H, class... T>
struct LuaTupleTail<std::tuple<H, T...>> {
    using Head = H;
    using Type = std::tuple<T...>;
};

}  // namespace bv
