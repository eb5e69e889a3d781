#pragma once
// A script function with the script table it is called on: call(super, ...) when the table is
// given, else call(...). Header-only so that any subsystem's bindings can keep one without
// linking the Lua host. Errors are logged with their traceback; results are ignored.
#include <optional>
#include <string>
#include <utility>

#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaState.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

class LuaCallback {
public:
    LuaCallback() = default;
    LuaCallback(LuaRef super, LuaRef call) : super(std::move(super)), call(std::move(call)) {}
    virtual ~LuaCallback() = default;
    LuaCallback(const LuaCallback&) = default;
    LuaCallback& operator=(const LuaCallback&) = default;
    LuaCallback(LuaCallback&&) noexcept = default;
    LuaCallback& operator=(LuaCallback&&) noexcept = default;

    // Nothing happens while the function is empty (or its VM has closed).
    void Call() { invoke(); }
    template <class A>
    void Call(A&& a) {
        invoke(std::forward<A>(a));
    }
    template <class A, class B>
    void Call(A&& a, B&& b) {
        invoke(std::forward<A>(a), std::forward<B>(b));
    }

    // Frees both references; the callback is empty afterwards.
    virtual void Release() {
        call.reset();
        super.reset();
    }

    bool IsValid() const { return call.isFunction(); }

    LuaRef super;  // script table or empty
    LuaRef call;   // script function or empty

private:
    template <class... A>
    void invoke(A&&... args) {
        LuaVmHold hold(call.life());  // first: the call may close the VM (deferred)
        lua_State* L = call.state();
        if (!L || !call.isValid()) return;
        int top = lua_gettop(L);
        call.push(L);
        int n = static_cast<int>(sizeof...(A));
        if (super.isValid()) {
            super.push(L);
            ++n;
        }
        try {
            (LuaPush(L, std::forward<A>(args)), ...);
        } catch (const std::exception& e) {
            lua_settop(L, top);
            Debugger::LogError(std::string("LuaCallback: ") + e.what());
            return;
        }
        std::string error;
        if (!LuaPCall(call.life(), L, n, 0, &error)) {
            call.push(L);
            Debugger::LogError("LuaCallback (" + LuaDescribeFunction(L, -1) + "): " + error);
        }
        lua_settop(L, top);
    }
};

// A script's (table, function) pair as a callback; nil for either is allowed (the call is then
// skipped), any other type is a Lua error. C is LuaCallback or a type built the same way.
template <class C = LuaCallback>
C ScriptCallback(const std::optional<LuaRef>& self, const std::optional<LuaRef>& func) {
    if (self && !self->isTable()) throw LuaScriptError("the callback's self must be a table or nil");
    if (func && !func->isFunction()) throw LuaScriptError("the callback must be a function or nil");
    return C(self.value_or(LuaRef{}), func.value_or(LuaRef{}));
}

}  // namespace bv::fw
