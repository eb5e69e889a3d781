/*
 * Turns a C++ call into a protected Lua call: operator() pushes the function, the optional self
 * and the converted arguments, runs LuaPCall and converts one result back. Both values are held as
 * registry references, so a delegate can be kept in C++ long after the script that supplied it has
 * returned. The LuaStack specialization at the end lets a binding take or return such a callable.
 */
#pragma once
// A C++ callable over a Lua function (and optionally the table it is called on, fn(self, ...)).
// Errors are logged with the Lua traceback and give R{}; once the VM has closed, or when the
// function is empty, a call does nothing.
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"

namespace bv {

bool LuaPCall(LuaVmLife* life, lua_State* L, int nargs, int nresults, std::string* error);

template <class Sig>
class LuaDelegate;

template <class R, class... A>
class LuaDelegate<R(A...)> {
public:
    LuaDelegate() = default;
    explicit LuaDelegate(LuaRef function, LuaRef self = {}) : m_Function(std::move(function)), m_Self(std::move(self)) {}

    bool isValid() const { return m_Function.isValid(); }
    explicit operator bool() const { return isValid(); }
    const LuaRef& function() const { return m_Function; }
    const LuaRef& self() const { return m_Self; }
    void reset() {
        m_Function.reset();
        m_Self.reset();
    }

    R operator()(A... args) const {
        LuaVmHold hold(m_Function.life());  // first: the call may close the VM (deferred)
        lua_State* L = m_Function.state();
        if (!L || !m_Function.isValid()) return R();
        // The paths below return to this height, so a failed push or a mismatched result leaves
        // nothing on the stack.
        int top = lua_gettop(L);
        m_Function.push(L);
        int n = sizeof...(A);
        // Lua sees self as an ordinary first argument: a two-parameter signature with a self calls
        // with n = 3.
        if (m_Self.isValid()) {
            m_Self.push(L);
            ++n;
        }
        // A conversion may throw when the function and some arguments are already pushed; the fold
        // pushes left to right, the order Lua expects.
        try {
            (LuaPush(L, std::forward<A>(args)), ...);
        } catch (const std::exception& e) {
            lua_settop(L, top);
            m_Function.life()->reportError(std::string("Lua delegate: ") + e.what());
            return R();
        }
        std::string error;
        if (!LuaPCall(m_Function.life(), L, n, std::is_void_v<R> ? 0 : 1, &error)) {
            lua_settop(L, top);
            m_Function.life()->reportError("Lua delegate error: " + error);
            return R();
        }
        if constexpr (std::is_void_v<R>) {
            lua_settop(L, top);
        } else {
            R result{};
            // A result of the wrong type is not reported; the caller gets R{}.
            if (LuaStack<R>::is(L, -1)) {
                try {
                    result = LuaStack<R>::get(L, -1);
                } catch (const std::exception&) {
                }
            }
            lua_settop(L, top);
            return result;
        }
    }

private:
    LuaRef m_Function;
    LuaRef m_Self;
};

template <class Sig>
struct LuaOwnConversion<LuaDelegate<Sig>> : std::true_type {};

template <class Sig>
struct LuaStack<LuaDelegate<Sig>> {
    // nil and a missing argument fit too and give an empty delegate.
    static bool is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
    static LuaDelegate<Sig> get(lua_State* L, int i) { return LuaDelegate<Sig>(LuaRef(L, i)); }
    static void push(lua_State* L, const LuaDelegate<Sig>& d) { d.function().push(L); }
    static std::string typeName() { return "function"; }
};

}  // namespace bv
