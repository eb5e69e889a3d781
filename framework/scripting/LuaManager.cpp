#include "framework/scripting/LuaManager.h"

#include "engine/core/GameObject.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaEngineBindings.h"
#include "engine/lua/LuaNativeLibraries.h"
#include "engine/lua/LuaTaskHost.h"
#include "engine/lua/LuaTaskRunner.h"
#include "engine/lua/pb/pb.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaConst.h"
#include "framework/scripting/LuaLooper.h"

namespace bv::fw {

LuaManager* App::luaManager() { return Instance().GetManager<LuaManager>("LuaManager"); }

LuaManager::LuaManager() = default;

// Components are not touched here: the object may be half torn down.
LuaManager::~LuaManager() { CloseVm(); }

void LuaManager::OnManagerReady() {
    Manager::OnManagerReady();
    m_Loader = std::make_shared<LuaLoader>();
    m_Lua = std::make_unique<LuaState>();
    // The host's errors about scripts go to the framework's error log, with its time of day.
    m_Lua->life()->errorSink = [](const std::string& text) { Debugger::LogError(text); };
    m_Lua->openStandardLibraries();
    m_Lua->setLoader(m_Loader, true);
    OpenLibs();
    lua_settop(m_Lua->L(), 0);
    for (const LuaBindingSet* set : AllLuaBindings()) m_Lua->bind(*set);
    m_Tasks = std::make_shared<LuaTaskRunner>(*m_Lua);
    m_TaskHost = HostLuaTasks(this, m_Tasks);
}

void LuaManager::OpenLibs() {
    // The binding layer opens LPeg, bit and (preloaded) socket.core, then these, then cjson and
    // cjson.safe into _LOADED: the order the scripts were written against.
    LuaRegisterNativeLibrary("pb", &luaopen_pb);
    LuaRegisterNativeLibrary("pb.io", &luaopen_pb_io);
    LuaRegisterNativeLibrary("pb.conv", &luaopen_pb_conv);
    LuaRegisterNativeLibrary("pb.buffer", &luaopen_pb_buffer);
    LuaRegisterNativeLibrary("pb.slice", &luaopen_pb_slice);
    LuaConst::openLuaSocket = true;
    if (!LuaOpenNativeLibraries(m_Lua->L())) Debugger::LogError("LuaManager: a native Lua library failed to open");
}

void LuaManager::Init() {
    if (!m_Lua || !m_Lua->isOpen()) {
        Debugger::LogError("LuaManager.Init: the Lua VM is closed");
        return;
    }
    if (m_Loader->beZip) RegisterScriptPackages();
    Handle<LuaManager> self(this);
    m_Lua->start();
    // The start-up script may have removed this manager.
    if (!self || !m_Lua || !m_Lua->isOpen()) return;
    if (!m_Loop) {
        m_Loop = Handle<LuaLooper>(gameObject()->AddComponent<LuaLooper>());
        m_Loop->SetState(m_Lua.get());
    }
    m_Started = true;
}

void LuaManager::RegisterScriptPackages() {
    ResourceManager* resources = App::resourceManager();
    if (!resources) {
        Debugger::LogError("LuaManager.Init: no ResourceManager to load script packages from");
        return;
    }
    // A copy: loading a package may not change the list, but nothing here relies on that.
    std::vector<std::string> names = resources->GetAllAssetBundleList();
    for (const std::string& name : names) {
        std::optional<std::string> key = ScriptPackageKey(name);
        if (!key) continue;
        auto bundle = resources->LoadAssetBundleSync(name);
        if (!bundle) {
            Debugger::LogError("LuaManager: script package " + name + " could not be loaded");
            continue;
        }
        m_Loader->AddSearchBundle(*key, std::move(bundle));
    }
}

LuaManager::MainRun LuaManager::StartMain() {
    using Outcome = MainRun::Outcome;
    auto fail = [](Outcome outcome, std::string error) {
        Debugger::LogError(error);
        return MainRun{outcome, std::move(error)};
    };
    if (!m_Lua || !m_Lua->isOpen() || !m_Loader) return fail(Outcome::VmClosed, "LuaManager.StartMain: the Lua VM is closed");
    // A script that does not decipher means the content and the app disagree on keys, which
    // is worth telling apart from a script that is simply missing or broken.
    auto cipher = [](const std::string& error) { return error.find("cannot decipher") != std::string::npos; };
    std::string error;
    std::optional<std::string> code = m_Loader->ReadFile("Main.lua", &error);
    if (!code) return fail(cipher(error) ? Outcome::CipherFailed : Outcome::FileMissing, "cannot run Main.lua: " + error);
    Handle<LuaManager> self(this);
    if (!m_Lua->doString(*code, "@Main.lua", &error))
        return fail(cipher(error) ? Outcome::CipherFailed : Outcome::FileFailed, "Lua error in Main.lua: " + error);
    // Main.lua may remove this manager or destroy "Global": then there is no Main to call.
    if (!self || !m_Lua || !m_Lua->isOpen()) return fail(Outcome::VmClosed, "the Lua VM was closed while Main.lua ran");
    lua_State* L = m_Lua->L();
    m_Lua->pushGlobal("Main");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return fail(Outcome::FunctionMissing, "Lua function Main does not exist");
    }
    // pcall leaves nothing behind, also when Main() closes the VM.
    if (!m_Lua->pcall(0, 0, &error)) return fail(cipher(error) ? Outcome::CipherFailed : Outcome::Raised, "Lua error in Main(): " + error);
    return {};
}

bool LuaManager::DoFile(const std::string& filename) {
    if (!m_Lua || !m_Lua->isOpen()) return false;
    return m_Lua->doFile(filename);
}

int LuaManager::CallPushed(lua_State* L, int nargs, int nresults, std::string_view what) {
    LuaVmLife* life = m_Lua ? m_Lua->life() : nullptr;
    LuaVmHold hold(life);
    int base = lua_gettop(L) - nargs - 1;
    if (!life) {
        lua_settop(L, base);
        return 0;
    }
    if (!lua_isfunction(L, base + 1)) {
        lua_settop(L, base);
        Debugger::LogError("Lua function " + std::string(what) + " does not exist");
        return 0;
    }
    std::string error;
    if (!LuaPCall(life, L, nargs, nresults, &error)) {
        lua_settop(L, base);
        if (life->isUnwindingDepth()) {
            lua_pushlstring(L, error.data(), error.size());
            return -1;
        }
        Debugger::LogError("Lua error in " + std::string(what) + ": " + error);
        return 0;
    }
    return lua_gettop(L) - base;
}

size_t LuaManager::ScriptTaskCount() const { return m_Tasks ? m_Tasks->taskCount() : 0; }

void LuaManager::LuaGC() {
    if (m_Lua) m_Lua->collectGarbage();
}

void LuaManager::Close() {
    if (LuaLooper* loop = m_Loop.get()) {
        loop->SetState(nullptr);
        // Deferred: Close also runs from this object's own destruction.
        Object::Destroy(loop);
    }
    m_Loop = {};
    StopTask(m_TaskHost);
    m_TaskHost = {};
    CloseVm();
}

void LuaManager::CloseVm() {
    m_Started = false;
    LuaVmLife* life = m_Lua && m_Lua->isOpen() ? m_Lua->life() : nullptr;
    // The task runner holds references into the VM: it goes first. Inside a script call (the
    // script removed this manager or destroyed its object) all of it waits until that call has
    // returned, since the frames of the runner and the state are still on the C stack.
    auto closer = [tasks = std::move(m_Tasks), lua = std::shared_ptr<LuaState>(std::move(m_Lua)),
                   loader = std::move(m_Loader)]() mutable {
        tasks.reset();
        if (lua) lua->close();
        lua.reset();
        loader.reset();
    };
    if (life)
        life->runWhenIdle(std::move(closer));
    else
        closer();
}

}  // namespace bv::fw
