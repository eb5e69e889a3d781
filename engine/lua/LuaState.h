#pragma once
// One LuaJIT VM: creation and closing, standard libraries, chunks run from bytes with a chunk
// name, protected calls with a traceback handler, global functions by dotted name, the binder
// and the script loader behind require.
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaVm.h"

namespace bv {

class LuaBinder;
class LuaBindingSet;
class LuaScriptLoader;

// Restores the stack top on scope exit.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : m_L(L), m_Top(lua_gettop(L)) {}
    ~LuaStackGuard() { lua_settop(m_L, m_Top); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;
    int top() const { return m_Top; }

private:
    lua_State* m_L;
    int m_Top;
};

// Message handler for lua_pcall: the error text (tostring'ed) with the Lua traceback.
int LuaTraceback(lua_State* L);
// lua_pcall with the VM's traceback handler. On failure the message is popped into error, or
// logged when error is null.
bool LuaPCall(lua_State* L, int nargs, int nresults, std::string* error = nullptr);
// Same, with the VM's record at hand (saves looking it up).
bool LuaPCall(LuaVmLife* life, lua_State* L, int nargs, int nresults, std::string* error);

// "function at Main.lua:12" (where the function at idx was defined), for messages about callbacks.
std::string LuaDescribeFunction(lua_State* L, int idx);

// lua_resume that makes co the running thread for its duration and counts it as a script call
// (refused with an error on co's stack beyond the nesting limit). Every resume goes through it.
int LuaResume(lua_State* co, int nargs);

class LuaState {
public:
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // The thread running now: the main state, or the coroutine a script call came from. Host code
    // pushes onto and calls on this one. Null once closed.
    lua_State* L() const { return m_L ? m_Life->state() : nullptr; }
    lua_State* mainState() const { return m_L; }
    bool isOpen() const { return m_L != nullptr; }
    // Closes the VM; references and delegates taken from it become empty. Called while a script
    // call is on the C stack, the VM stays usable until the outermost one has returned and closes
    // then (the state reads as closed from here on).
    void close();

    void openStandardLibraries();
    LuaBinder& binder() { return *m_Binder; }
    bool bind(const LuaBindingSet& set);

    // The loader serves DoFile and require (searched after package.preload). Exclusive: the
    // file-system searchers are removed, so scripts come from the loader only. Takes effect now
    // or, before the standard libraries are open, when they are.
    void setLoader(std::shared_ptr<LuaScriptLoader> loader, bool exclusive = false);
    LuaScriptLoader* loader() const { return m_Loader.get(); }

    // Runs the start-up script: "Startup.lua" from the loader when it has one, else the copy
    // built into the binary.
    bool start();

    // Compiles and runs a chunk; errors are logged with traceback (and returned in error).
    bool doString(std::string_view code, const std::string& chunkName, std::string* error = nullptr);
    // Runs a script file found through the loader.
    bool doFile(const std::string& fileName, std::string* error = nullptr);

    // Pushes the value of a dotted global ("Network.OnMessage") onto L (the running thread when
    // not given), nil when any part is missing.
    void pushGlobal(std::string_view dottedName) { pushGlobal(L(), dottedName); }
    static void pushGlobal(lua_State* L, std::string_view dottedName);
    // Calls the function below nargs arguments with the traceback handler. On failure the
    // message is logged (unless error is given) and nothing is left on the stack.
    bool pcall(int nargs, int nresults, std::string* error = nullptr);

    // Calls a dotted global function; a missing function is logged and nothing is called.
    template <class... A>
    bool call(std::string_view dottedName, A&&... args) {
        LuaVmHold hold(m_Life);
        lua_State* L = this->L();
        return L && callResults(L, dottedName, 0, std::forward<A>(args)...);
    }
    // Same, returning the first result converted to R (R{} when missing, failing or mistyped).
    template <class R, class... A>
    R callResult(std::string_view dottedName, A&&... args) {
        LuaVmHold hold(m_Life);  // first: the VM may only close once this has returned
        lua_State* L = this->L();
        if (!L) return R{};
        LuaStackGuard guard(L);
        if (!callResults(L, dottedName, 1, std::forward<A>(args)...)) return R{};
        if (!LuaStack<R>::is(L, -1)) return R{};
        try {
            return LuaStack<R>::get(L, -1);
        } catch (const std::exception&) {
            return R{};
        }
    }

    void collectGarbage();
    LuaVmLife* life() const { return m_Life; }

private:
    void installSearcher();
    void replaceCoroutineResume();

    // Only members read before the call: the state may be closed (deferred) by the script.
    template <class... A>
    bool callResults(lua_State* L, std::string_view dottedName, int nresults, A&&... args) {
        LuaVmLife* life = m_Life;
        pushGlobal(L, dottedName);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            life->reportError("Lua function " + std::string(dottedName) + " does not exist");
            return false;
        }
        int base = lua_gettop(L) - 1;
        try {
            (LuaPush(L, std::forward<A>(args)), ...);
        } catch (const std::exception& e) {
            lua_settop(L, base);
            life->reportError("Lua call " + std::string(dottedName) + ": " + e.what());
            return false;
        }
        std::string error;
        if (LuaPCall(life, L, static_cast<int>(sizeof...(A)), nresults, &error)) return true;
        life->reportError("Lua error in " + std::string(dottedName) + ": " + error);
        return false;
    }

    lua_State* m_L = nullptr;
    LuaVmLife* m_Life = nullptr;
    std::unique_ptr<LuaBinder> m_Binder;
    std::shared_ptr<LuaScriptLoader> m_Loader;
    bool m_ExclusiveLoader = false;
};

// The start-up script's source, built into the binary.
std::string_view LuaStartupScript();

}  // namespace bv
