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
    // Where the panel is in the loaded scenes ("UI/SceneCanvas/UpdatePanel"), inactive included;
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
    // The frame-rate label as drawn: green, size 30, after four line breaks and five spaces.
    std::string FpsLabel() const;
    // Boot observers (the player's timeline): state changes and every progress call.
    static inline std::function<void(BootState)> OnBootState;
    static inline std::function<void(float progress, const std::string& file, int step)> OnBootProgress;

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
    GameObject* FindUpdatePanel() const;
    void OnProgress(float progress, const std::string& file, int step);

    BootState m_State = BootState::Created;
    bool m_NetworkStarted = false;
};

const char* ToString(Main::BootState state);

}  // namespace bv::fw
