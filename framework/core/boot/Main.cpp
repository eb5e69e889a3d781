/*
 * Runs the boot as a chain of callbacks and tasks, in which each step starts the next when it
 * completes. Awake claims the process's single boot slot and publishes the options to AppConst
 * before Init registers the managers and starts the update. From there control passes through
 * OnUpdateComplete, OnResourceInited, the optional Preload, InitManager, OnAtlasInited and
 * StartGame to CallNetworkStart. SetState reports progress along the chain while SetVerdict keeps
 * its outcome, and Quitting is asked between steps to stop it. Callbacks hold weak handles, since
 * the object can be destroyed while a manager is still working.
 */
#include "framework/core/boot/Main.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/EngineTypes.h"
#include "engine/lua/LuaState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/AdsSdk.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/core/ThreadManager.h"
#include "framework/core/boot/NUpdate.h"
#include "framework/effects/NEffectManager.h"
#include "framework/net/NetworkManager.h"
#include "framework/resources/AtlasManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/NSceneManager.h"
#include "framework/scripting/LuaManager.h"
#include "framework/scripting/ScriptUtil.h"
#include "framework/services/AnalyticsManager.h"
#include "framework/services/AuthManager.h"
#include "framework/services/HelpshiftManager.h"
#include "framework/services/JPushManager.h"
#include "framework/services/SocialManager.h"
#include "framework/ui/UIManager.h"
#include "framework/update/UpdateManager.h"

namespace bv::fw {

// Built on the first call and shared afterwards. Preload loads in this order and gives each entry
// an equal share of the progress bar.
const std::vector<std::string>& Main::FixedPreloadList() {
    static const std::vector<std::string> list = {
        "resourcesdynamic_artres_prefabs_vevivized.unity3d",
        "resourcesdynamic_artres_effects.unity3d",
        "resourcesdynamic_artres_atlas.unity3d",
        "resourcesdynamic_artres_materials_actor.unity3d",
        "resourcesdynamic_uires_slobby.unity3d",
        "resourcesdynamic_artres_sounds.unity3d",
        "resourcesdynamic_character_prefabs.unity3d",
        "resourcesdynamic_uires_scommon.unity3d",
        "resourcesdynamic_uires_slogin.unity3d",
        "resourcesdynamic_language.unity3d",
    };
    return list;
}

namespace {
// The Main that runs this process's boot chain; a second one would start the managers' work twice.
Handle<Main> g_BootOwner;
}  // namespace

// Clears only the process-wide slot. A Main that already booted keeps m_Booting, so it still
// forwards pause and quit.
void Main::ResetBootOwner() { g_BootOwner = {}; }

// A stored failure is final, while Pending and NetworkStarted can still be replaced. If Main()
// raised and Network.Start then returns normally, the later NetworkStarted is dropped and the
// verdict stays MainRaised with its message.
void Main::SetVerdict(BootVerdict v, std::string detail) {
    if (m_Verdict != BootVerdict::Pending && m_Verdict != BootVerdict::NetworkStarted) return;
    m_Verdict = v;
    m_VerdictDetail = std::move(detail);
}

// Has a side effect besides the answer: a quit seen here is recorded as the verdict, with the
// state the chain had reached. Without a current engine it answers false and the chain goes on.
bool Main::Quitting() {
    Engine* engine = Engine::current();
    if (!engine || !engine->quitRequested()) return false;
    SetVerdict(BootVerdict::QuitDuringBoot, "the application quit in state \"" + std::string(ToString(m_State)) + "\"");
    return true;
}

// The state is stored before the observer runs, so an observer that calls state() sees the new
// value.
void Main::SetState(BootState s) {
    m_State = s;
    if (OnBootState) OnBootState(s);
}

void Main::Awake() {
    // Refused before touching any setting: the managers live on "Global", and one chain per process.
    if (gameObject()->name() != App::m_MainName) {
        SetVerdict(BootVerdict::NotOnGlobal, "Main is on the scene object \"" + gameObject()->name() + "\"; it must be on \"" +
                                                 App::m_MainName + "\", which carries the managers");
        Debugger::LogError("Main: " + m_VerdictDetail + "; the boot does not start");
        return;
    }
    // The owner is a weak handle, so once the owning Main is destroyed the slot reads as empty and
    // a later Main may boot.
    if (g_BootOwner && g_BootOwner.get() != this) {
        SetVerdict(BootVerdict::SecondMain, "another Main (on \"" + g_BootOwner->gameObject()->name() + "\") already runs the boot");
        Debugger::LogError("Main: " + m_VerdictDetail + "; this one is ignored");
        return;
    }
    g_BootOwner = Handle<Main>(this);
    // Set only after both refusals are passed; a refused Main therefore ignores the pause and quit
    // events below.
    m_Booting = true;
    AdsSdk& ads = AdsSdk::Instance();
    if (!ads.isInitialized()) ads.initializeRuntime();
    Screen::setSleepTimeout(Screen::NeverSleep);
    Application::setTargetFrameRate(30);

    // All options must be in AppConst before Init. The progress panel reads TipCount while Init
    // runs, and OnResourceInited later branches on BundleMode.
    AppConst::BundleMode = m_BundleMode;
    AppConst::EncryptMode = m_EncryptMode;
    AppConst::LoginMode = m_LoginMode;
    AppConst::LandScapeMode = m_LandscapeMode;
    AppConst::ShowBeAttackText = m_ShowBeAttackText;
    AppConst::LocalServer = m_LocalServer;
    AppConst::EnableExitBattle = m_EnableExitBattle;
    AppConst::TipCount = m_LoadingTipCount;
    AppConst::AuthType = m_AuthType;
    AppConst::TestInviteCode = m_TestInviteCode;
    AppConst::TestInviteCodeSet = !m_TestInviteCode.empty();
    AppConst::LuaDebugEnable = m_LuaDebugEnable;
    // The auth type picks the app id and the update server together, so the two always come from
    // the same set.
    if (AppConst::AuthType == AppConst::AuthTypeEnum::Global) {
        AppConst::AppId = AppConst::GlobalAppId;
        AppConst::UpdateServer = AppConst::GlobalUpdateServer;
    } else {
        AppConst::AppId = AppConst::DebugAppId;
        AppConst::UpdateServer = AppConst::DebugUpdateServer;
    }
    AppConst::LocalBundleMode = m_LocalBundleMode;
    AppConst::LoginMode = m_LoginMode;
    AppConst::Guide = true;
    ads.setTestMode(AppConst::IsDebug);
    SetState(BootState::Created);
    Init();
}

void Main::Init() {
    // The object has to outlive scene changes, because the managers and the rest of the chain
    // depend on it.
    Engine::current()->scenes().DontDestroyOnLoad(gameObject());
    App& app = App::Instance();
    // These strings are the keys that GetManager is called with throughout the chain, so a renamed
    // entry must be changed at its lookups too. NSceneManager is registered under "SceneManager".
    app.AddManager<LuaManager>("LuaManager");
    app.AddManager<ObjectPoolManager>("ObjectPoolManager");
    app.AddManager<ResourceManager>("ResourceManager");
    app.AddManager<UIManager>("UIManager");
    app.AddManager<NSceneManager>("SceneManager");
    app.AddManager<ThreadManager>("ThreadManager");
    app.AddManager<NetworkManager>("NetworkManager");
    app.AddManager<UpdateManager>("UpdateManager");
    app.AddManager<AtlasManager>("AtlasManager");
    app.AddManager<SoundManager>("SoundManager");
    app.AddManager<NEffectManager>("NEffectManager");
    app.AddManager<AnalyticsManager>("AnalyticsManager");
    app.AddManager<HelpshiftManager>("HelpshiftManager");
    app.AddManager<JPushManager>("JPushManager");
    app.AddManager<AuthManager>("AuthManager");
    app.AddManager<SocialManager>("SocialManager");
    SetState(BootState::ManagersRegistered);

    auto* update = app.GetManager<UpdateManager>("UpdateManager");
    // Managers may call back after Main is gone; the handle reads null then.
    Handle<Main> self(this);
    // Installed before StartUpdate, so that an update which finishes at once still finds its
    // completion action.
    update->SetCompleteAction([self] {
        if (self) self->OnUpdateComplete();
    });
    // A panel set directly wins over the path. With neither, or when the path finds nothing, the
    // boot goes on without a panel.
    if (!m_UpdatePanel && !m_UpdatePanelPath.empty()) m_UpdatePanel = Handle<GameObject>(FindUpdatePanel());
    if (m_UpdatePanel) {
        m_UpdatePanel->SetActive(true);
        if (!updateProgress) updateProgress = Handle<NUpdate>(m_UpdatePanel->GetComponent<NUpdate>());
    }
    // The panel is reset before StartUpdate; done afterwards, it would wipe progress already
    // reported. The state is set first for a similar reason, as a completed update moves it on to
    // ResourceManagerInitialising.
    if (updateProgress) updateProgress->Init();
    SetState(BootState::Updating);
    update->StartUpdate([self](float p, const std::string& file, int step) {
        if (self) self->OnProgress(p, file, step);
    });
}

// Splits the path at its first slash: "UI/BootCanvas/UpdatePanel" gives the root name "UI" and the
// child path "BootCanvas/UpdatePanel". A path without a slash names a root object, which is
// returned itself.
GameObject* Main::FindUpdatePanel() const {
    std::string_view path = m_UpdatePanelPath;
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
    SceneManager& scenes = Engine::current()->scenes();
    // The persistent scene is listed separately and searched first, ahead of the scenes counted by
    // sceneCount.
    std::vector<Scene*> all{&scenes.dontDestroyOnLoadScene()};
    for (size_t i = 0; i < scenes.sceneCount(); ++i) all.push_back(scenes.GetSceneAt(i));
    for (Scene* scene : all)
        for (GameObject* root : scene->GetRootGameObjects()) {
            // Several roots may share the name, so a root that lacks the child path does not end
            // the search.
            if (root->name() != first) continue;
            if (rest.empty()) return root;
            if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
        }
    Debugger::LogError("Main: no update panel at " + m_UpdatePanelPath);
    return nullptr;
}

void Main::OnProgress(float progress, const std::string& file, int step) {
    if (updateProgress) updateProgress->OnProgress(progress, file, step);
    if (OnBootProgress) OnBootProgress(progress, file, step);
}

// Called by the update manager when its work is complete. The state changes before Init is called,
// since the callback may already advance the chain from inside it.
void Main::OnUpdateComplete() {
    if (Quitting()) return;
    SetState(BootState::ResourceManagerInitialising);
    auto* rm = App::Instance().GetManager<ResourceManager>("ResourceManager");
    rm->Init(AppConst::AssetDir, [self = Handle<Main>(this)] {
        if (self) self->OnResourceInited();
    });
}

void Main::OnResourceInited() {
    if (Quitting()) return;
    // Without bundles there is nothing to preload, so the chain goes straight to the atlas step
    // and the Preloading state is never reported.
    if (!AppConst::BundleMode) {
        InitManager();
        return;
    }
    SetState(BootState::Preloading);
    StartTask(this, Preload());
}

// Loads the packages one after another, the fixed list first and then the script packages, if the
// update manager can name them. Each load is awaited before the next starts, which lets all of
// them share one running base for the progress.
Task Main::Preload() {
    std::vector<std::string> names = FixedPreloadList();
    auto* update = App::Instance().GetManager<UpdateManager>("UpdateManager");
    if (auto lua = update ? update->GetAllLuaAbNames() : std::nullopt) names.insert(names.end(), lua->begin(), lua->end());
    auto* rm = App::Instance().GetManager<ResourceManager>("ResourceManager");
    // NOTE: the callback runs in the resource manager's task, which may outlive this one (Main
    // destroyed mid-preload), so it holds its own state and a weak handle, not references.
    struct Shares {
        double base = 0;
        double share = 0;
    };
    auto shares = std::make_shared<Shares>();
    // The fixed list is never empty, so the division is sound. With 10 fixed and 10 script
    // packages each share is 0.05.
    shares->share = 1.0 / static_cast<double>(names.size());
    Handle<Main> self(this);
    for (const std::string& name : names) {
        TaskHandle load = rm->LoadAssetBundlePrevAsync(name, [shares, self](int p, int m, const std::string& loaded) {
            if (!self) return;
            // With shares of 0.05, the third package starts at base 0.10, so p = 1 of m = 2
            // reports 0.10 + 0.05 / 2 = 0.125. At p == m it reports 0.15, and only then does the
            // base move to 0.15. Advancing the base first would count the package twice.
            self->OnProgress(static_cast<float>(shares->base + shares->share * p / m), loaded, AppConst::StartStep_Load);
            if (p == m) shares->base += shares->share;
        });
        // A load that finished within its start needs no frame of its own.
        if (load.isRunning()) co_await load;
        if (Quitting()) co_return;
    }
    InitManager();
}

// Both routes meet here: directly from OnResourceInited without bundles, or at the end of Preload.
void Main::InitManager() {
    SetState(BootState::AtlasInitialising);
    auto* atlas = App::Instance().GetManager<AtlasManager>("AtlasManager");
    atlas->Init([self = Handle<Main>(this)] {
        if (self) self->OnAtlasInited();
    });
}

void Main::OnAtlasInited() {
    if (Quitting()) return;
    SetState(BootState::WaitingForManagers);
    StartTask(this, StartGame());
}

Task Main::StartGame() {
    App& app = App::Instance();
    while (!app.IsAllManagerReady()) co_await NextFrame{};
    if (Quitting()) co_return;
    auto* lua = app.GetManager<LuaManager>("LuaManager");
    if (!lua) {
        SetVerdict(BootVerdict::MainScriptMissing, "no LuaManager is registered");
        Debugger::LogError("Main: no LuaManager is registered; the scripts cannot start");
        co_return;
    }
    lua->Init();
    using Outcome = LuaManager::MainRun::Outcome;
    // Taken before the scripts run, because afterwards this object may be gone and no member could
    // be read to find out.
    Handle<Main> self(this);
    LuaManager::MainRun run = lua->StartMain();
    // The scripts may have destroyed "Global" (and this Main with it).
    if (!self) co_return;
    // A failed script start is recorded but does not stop the chain: every case falls out of the
    // switch, and Network.Start is still attempted unless the application is quitting. The verdict
    // recorded here survives that attempt.
    switch (run.outcome) {
        case Outcome::Ran: break;
        case Outcome::VmClosed:
        case Outcome::FileMissing: SetVerdict(BootVerdict::MainScriptMissing, run.error); break;
        case Outcome::FileFailed: SetVerdict(BootVerdict::MainScriptFailed, run.error); break;
        case Outcome::CipherFailed: SetVerdict(BootVerdict::WrongCipherKeys, run.error); break;
        case Outcome::FunctionMissing: SetVerdict(BootVerdict::MainFunctionMissing, run.error); break;
        case Outcome::Raised: SetVerdict(BootVerdict::MainRaised, run.error); break;
    }
    // Application.Quit inside Main() ends the boot here: no Network.Start after the quit.
    if (Quitting()) co_return;
    SetState(BootState::ScriptsStarted);
    CallNetworkStart();
}

void Main::CallNetworkStart() {
    // The flag is set before any script runs, so a second call returns at once, even one made from
    // inside Network.Start.
    if (m_NetworkStarted) return;
    m_NetworkStarted = true;
    LuaManager* lua = App::luaManager();
    LuaState* state = lua ? lua->lua() : nullptr;
    if (!state || !state->isOpen()) {
        SetVerdict(BootVerdict::NetworkStartMissing, "the Lua VM is closed");
        return;
    }
    // Util.CallMethod's call, with its outcome kept: the verdict tells a missing function from one that raised.
    lua_State* L = state->L();
    {
        // The existence check has its own scope, so its guard ends before the real call begins.
        // The function is therefore pushed again below.
        LuaStackGuard guard(L);
        state->pushGlobal("Network.Start");
        if (!lua_isfunction(L, -1)) {
            SetVerdict(BootVerdict::NetworkStartMissing, "Lua function Network.Start does not exist");
            Debugger::LogError(m_VerdictDetail);
            return;
        }
    }
    std::string error;
    LuaStackGuard guard(L);
    state->pushGlobal("Network.Start");
    lua_pushinteger(L, 111);
    // One argument, the 111 pushed above the function, and no results. A script error comes back
    // as text in error instead of escaping into the boot.
    if (!state->pcall(1, 0, &error)) {
        SetVerdict(BootVerdict::NetworkStartRaised, "Lua error in Network.Start(111): " + error);
        Debugger::LogError(m_VerdictDetail);
        return;
    }
    SetVerdict(BootVerdict::NetworkStarted);
}

// Opens the first frame-rate window. m_started also lets OnApplicationPause through, so a pause
// that arrives before Start is not forwarded.
void Main::Start() {
    m_started = true;
    lastInterval = Time::realtimeSinceStartup();
    frames = 0;
}

void Main::Update() {
    ++frames;
    double now = Time::realtimeSinceStartup();
    // Averages over windows just longer than updateInterval: 16 frames in 0.512 s give 31.25. The
    // test also keeps the divisor above zero, as long as updateInterval is not negative.
    if (now > lastInterval + updateInterval) {
        fps = static_cast<float>(frames / (now - lastInterval));
        frames = 0;
        lastInterval = now;
    }
}

std::string Main::FpsLabel() const {
    // Large enough for any finite float: nine leading characters, at most 43 for the number with
    // its sign, and the terminator.
    char buf[64];
    std::snprintf(buf, sizeof buf, "\n\n\n\n     %.2f", fps);
    return buf;
}

void Main::OnApplicationPause(bool paused) {
    if (!m_started || !m_Booting) return;
    if (auto* lua = App::Instance().GetManager<LuaManager>("LuaManager")) lua->CallFunction("OnApplicationPause", paused);
}

// Does not ask for m_started, so a quit before Start still cleans up. The scripts are told first,
// while their packages are still loaded; then the bundles are released and analytics is closed.
// Managers that are not registered are skipped.
void Main::OnApplicationQuit() {
    if (!m_Booting) return;
    App& app = App::Instance();
    if (auto* lua = app.GetManager<LuaManager>("LuaManager")) lua->CallFunction("OnApplicationQuit");
    if (auto* rm = app.GetManager<ResourceManager>("ResourceManager")) rm->UnloadCleanAssetBundle();
    if (auto* analytics = app.GetManager<AnalyticsManager>("AnalyticsManager")) analytics->Uninitialize();
}

// The switch has no default label, so compilers can warn when a new enumerator lacks its text. The
// final return covers values outside the enum.
const char* ToString(Main::BootVerdict verdict) {
    switch (verdict) {
        case Main::BootVerdict::Pending: return "pending";
        case Main::BootVerdict::NetworkStarted: return "Network.Start returned";
        case Main::BootVerdict::NotOnGlobal: return "Main is not on \"Global\"";
        case Main::BootVerdict::SecondMain: return "a second Main was refused";
        case Main::BootVerdict::MainScriptMissing: return "Main.lua is missing";
        case Main::BootVerdict::MainScriptFailed: return "Main.lua failed to load";
        case Main::BootVerdict::MainFunctionMissing: return "Main.lua defines no Main";
        case Main::BootVerdict::MainRaised: return "Main() raised an error";
        case Main::BootVerdict::WrongCipherKeys: return "scripts do not decipher (wrong cipher keys?)";
        case Main::BootVerdict::QuitDuringBoot: return "the application quit during the boot";
        case Main::BootVerdict::NetworkStartMissing: return "Network.Start is missing";
        case Main::BootVerdict::NetworkStartRaised: return "Network.Start raised an error";
    }
    return "?";
}

const char* ToString(Main::BootState state) {
    switch (state) {
        case Main::BootState::Created: return "created";
        case Main::BootState::ManagersRegistered: return "managers registered";
        case Main::BootState::Updating: return "updating";
        case Main::BootState::ResourceManagerInitialising: return "resource manager initialising";
        case Main::BootState::Preloading: return "preloading";
        case Main::BootState::AtlasInitialising: return "atlas initialising";
        case Main::BootState::WaitingForManagers: return "waiting for managers";
        case Main::BootState::ScriptsStarted: return "scripts started";
    }
    return "?";
}

}  // namespace bv::fw
