#pragma once
// The boot component on the persistent "Global" object: copies its options into AppConst,
// registers the sixteen managers, shows the progress panel and runs the boot chain (update ->
// resource manager -> preload -> atlas -> all managers ready -> scripts -> Network.Start(111)).
// Afterwards it forwards pause and quit to the scripts and keeps the frame-rate numbers.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/task/Task.h"
#include "framework/core/AppConst.h"

namespace bv::fw {

class NUpdate;

class Main : public Behaviour {
public:
    enum class BootState {
        Created,
        ManagersRegistered,
        Updating,
        ResourceManagerInitialising,
        Preloading,
        AtlasInitialising,
        WaitingForManagers,
        ScriptsStarted,
    };

    // How the boot ended, for the player's exit status and a team's checks. Pending until the
    // chain has run to Network.Start or stopped; the first failure is the one kept.
    enum class BootVerdict {
        Pending,
        NetworkStarted,       // Main ran and Network.Start returned without error
        NotOnGlobal,          // this Main is not on the object named "Global": no boot
        SecondMain,           // another Main already boots: this one does nothing
        MainScriptMissing,    // "Main.lua" is not in the script packages
        MainScriptFailed,     // "Main.lua" does not compile or its chunk raised
        MainFunctionMissing,  // the chunk defines no global Main
        MainRaised,           // Main() raised an error
        WrongCipherKeys,      // a script did not decipher with the app's keys
        QuitDuringBoot,       // the application quit before Network.Start (the chain stopped)
        NetworkStartMissing,  // no function Network.Start
        NetworkStartRaised,   // Network.Start(111) raised an error
    };

    Main() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "Main"; }

    // Options set in the start scene (defaults are the class's own).
    bool m_BundleMode = false;
    AppConst::BundleEncryptMode m_EncryptMode = AppConst::BundleEncryptMode::None;
    bool m_LocalBundleMode = false;
    bool m_LoginMode = true;
    AppConst::AuthTypeEnum m_AuthType = AppConst::AuthTypeEnum::Test;
    bool m_LandscapeMode = false;
    bool m_ShowBeAttackText = true;
    bool m_LocalServer = false;
    bool m_EnableExitBattle = false;
    bool m_ShowFPS = true;
    int m_LoadingTipCount = 18;
    std::string m_TestInviteCode;
    bool m_LuaDebugEnable = false;
    Handle<GameObject> m_UpdatePanel;
    // Where the panel is in the loaded scenes ("UI/BootCanvas/UpdatePanel"), inactive included;
    // used when m_UpdatePanel is not set directly.
    std::string m_UpdatePanelPath;
    Handle<NUpdate> updateProgress;

    // Run-time fields.
    bool m_started = false;
    float updateInterval = 0.5f;
    double lastInterval = 0;
    int frames = 0;
    float fps = 0;

    // The ten start-up packages, loaded in this order before the script packages.
    static const std::vector<std::string>& FixedPreloadList();

    BootState state() const { return m_State; }
    BootVerdict verdict() const { return m_Verdict; }
    // This Main runs the process's boot chain (false when it was refused).
    bool ownsBoot() const { return m_Booting; }
    // The failure's message (the script error with its traceback, what is missing), else empty.
    const std::string& verdictDetail() const { return m_VerdictDetail; }
    // The frame-rate label as drawn: green, size 30, after four line breaks and five spaces.
    std::string FpsLabel() const;
    // Boot observers (the player's timeline): state changes and every progress call.
    static inline std::function<void(BootState)> OnBootState;
    static inline std::function<void(float progress, const std::string& file, int step)> OnBootProgress;
    // Forgets which Main booted this process (tests that boot again in one process).
    static void ResetBootOwner();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void Init();
    void OnUpdateComplete();
    void OnResourceInited();
    void InitManager();
    void OnAtlasInited();
    Task Preload();
    Task StartGame();
    void SetState(BootState s);
    void SetVerdict(BootVerdict v, std::string detail = {});
    // The application is quitting: the chain takes no further step.
    bool Quitting();
    void CallNetworkStart();
    GameObject* FindUpdatePanel() const;
    void OnProgress(float progress, const std::string& file, int step);

    BootState m_State = BootState::Created;
    bool m_NetworkStarted = false;
    bool m_Booting = false;  // this Main owns the boot chain
    BootVerdict m_Verdict = BootVerdict::Pending;
    std::string m_VerdictDetail;
};

const char* ToString(Main::BootState state);
const char* ToString(Main::BootVerdict verdict);

}  // namespace bv::fw
