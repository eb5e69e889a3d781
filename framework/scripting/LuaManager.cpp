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
    m_Lua->start();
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

void LuaManager::StartMain() {
    if (!DoFile("Main.lua")) return;
    CallFunction("Main");
}

bool LuaManager::DoFile(const std::string& filename) {
    if (!m_Lua || !m_Lua->isOpen()) return false;
    return m_Lua->doFile(filename);
}

int LuaManager::CallPushed(int nargs, int nresults, std::string_view what) {
    lua_State* L = m_Lua ? m_Lua->L() : nullptr;
    if (!L) return 0;
    int base = lua_gettop(L) - nargs - 1;
    if (!lua_isfunction(L, base + 1)) {
        lua_settop(L, base);
        Debugger::LogError("Lua function " + std::string(what) + " does not exist");
        return 0;
    }
    if (!m_Lua->pcall(nargs, nresults)) {
        lua_settop(L, base);
        return 0;
    }
    return lua_gettop(L) - base;
}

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
    // The task runner holds references into the VM: it goes first.
    m_Tasks.reset();
    if (m_Lua) m_Lua->close();
    m_Lua.reset();
    m_Loader.reset();
    m_Started = false;
}

}  // namespace bv::fw
