#pragma once
// Owns the game's Lua VM: opens the native libraries and binds the framework when registered,
// registers the script packages and starts the VM in Init, runs Main.lua, and serves every call
// from the framework into the scripts (dotted global names, script-object handles).
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/scripting/LuaLoader.h"
#include "framework/scripting/LuaLooper.h"

namespace bv {
class LuaTaskRunner;
}

namespace bv::fw {

class LuaManager : public Manager {
public:
    // Calls carry at most this many arguments; more call nothing.
    static constexpr int kMaxCallArgs = 5;

    LuaManager();
    ~LuaManager() override;
    std::string_view typeName() const override { return "LuaManager"; }

    void OnManagerReady() override;
    void OnManagerDestroy() override { Close(); }

    // Registers the script packages, starts the VM and adds the per-frame driver.
    void Init();
    // How StartMain went; the boot's verdict is made from it.
    struct MainRun {
        enum class Outcome { Ran, VmClosed, FileMissing, FileFailed, CipherFailed, FunctionMissing, Raised };
        Outcome outcome = Outcome::Ran;
        std::string error;  // logged as well
    };
    // Runs "Main.lua" and its global Main().
    MainRun StartMain();
    bool DoFile(const std::string& filename);

    // Calls a global function by dotted name; R is the type of its first result (R{} when the
    // function is missing, fails or returns something else). More than five arguments: nothing.
    template <class R = void, class... A>
    R CallFunction(std::string_view funcName, A&&... args) {
        if constexpr (sizeof...(A) > kMaxCallArgs) {
            return R();
        } else {
            // The state is read once: a script may close the VM during the call, and then this
            // manager only lets go of it once the call has returned.
            LuaState* lua = m_Lua.get();
            if (!lua || !lua->isOpen()) return R();
            if constexpr (std::is_void_v<R>)
                lua->call(funcName, std::forward<A>(args)...);
            else
                return lua->callResult<R>(funcName, std::forward<A>(args)...);
        }
    }

    // CallHandleFunction(handle, funcName, args...): at most three arguments of the object's own.
    // A handle of 0 or less names no script object and calls nothing.
    template <class R = void, class... A>
    R CallObjectFunction(int handle, std::string_view funcName, A&&... args) {
        if (handle <= 0) return R();
        return CallFunction<R>("CallHandleFunction", handle, funcName, std::forward<A>(args)...);
    }

    // InitializeClassHandle(luaClassName, args...): the new script object's handle, 0 when none.
    template <class... A>
    int InitializeLuaObject(std::string_view luaClassName, A&&... args) {
        return CallFunction<int>("InitializeClassHandle", luaClassName, std::forward<A>(args)...);
    }

    // Calls the function with nargs arguments already pushed above it on L, the calling thread
    // (the script-facing forms). Returns the number of results left on the stack (0 on failure,
    // nothing left then); -1 with the error on top when the call nests too deep, which the caller
    // raises so that the whole runaway chain unwinds with one error.
    int CallPushed(lua_State* L, int nargs, int nresults, std::string_view what);

    void LuaGC();
    // Destroys the per-frame driver, disposes the VM and forgets the loader.
    void Close();

    bool IsStarted() const { return m_Started; }
    // Script frame tasks (FrameTask.Start) still running.
    size_t ScriptTaskCount() const;
    LuaState* lua() const { return m_Lua.get(); }
    LuaLoader* loader() const { return m_Loader.get(); }
    LuaLooper* loop() const { return m_Loop.get(); }

private:
    void OpenLibs();
    void CloseVm();
    void RegisterScriptPackages();

    std::unique_ptr<LuaState> m_Lua;
    std::shared_ptr<LuaLoader> m_Loader;
    std::shared_ptr<LuaTaskRunner> m_Tasks;
    TaskHandle m_TaskHost;
    Handle<LuaLooper> m_Loop;
    bool m_Started = false;
};

}  // namespace bv::fw
