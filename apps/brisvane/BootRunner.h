#pragma once
// The player's full boot: the app package's start scene with its "Global" object and Main, run
// frame by frame until the scripts are started and Network.Start(111) was called, then a clean
// application quit. Sets up what the start scene expects of the process first: cipher keys,
// persistent settings on the data root, the component types, and localization's file sources.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/brisvane/Player.h"
#include "apps/brisvane/Timeline.h"
#include "engine/core/Object.h"

struct lua_State;

namespace bv {
class Engine;
class InputScript;
class LogSink;
class SceneAsset;
class Text;
class ZipArchive;
}

namespace bv::fw {
class BuildSettings;
class Main;
}

namespace bv::app {

class BootRunner {
public:

    // The zip entry of a start scene called sceneName ("Start" -> "assets/Scenes/Start.unity").
    static std::string SceneEntry(const std::string& sceneName);
    static bool HasStartScene(const std::string& appPackage, const std::string& sceneName);

    BootRunner(const PlayerOptions& options, Engine& engine, const fw::BuildSettings& settings);
    ~BootRunner();

    int Run();

    // Sets Main's options in a scene document from the build settings: EncryptMode (so that app
    // and content agree), the boot options named on the command line (BundleMode -> m_BundleMode)
    // and every "m_..." entry. Returns "field = value" for each change; throws on bad input.
    static std::vector<std::string> ApplyMainOptions(nlohmann::json& scene, const fw::BuildSettings& settings,
                                                     const std::vector<std::string>& commandLineNames);

private:
    bool Setup();
    bool LoadStartScene();
    void HookScripts();
    void WatchPanel();
    void OnState(int state);
    bool LimitReached() const;
    bool BootFinished() const;
    // Every Main in the loaded scenes; the one that owns the boot goes to m_Main.
    std::vector<fw::Main*> FindMains();
    // For a boot that stalled in EncryptAll mode: does the manifest package decipher at all?
    bool PackagesDecipher() const;
    // The exit status and, unless the boot succeeded, the cause as one line and its detail.
    int Verdict(std::string& cause, std::string& detail);
    void PauseIfAsked(bool scriptsRunning);
    void PlayAfterStart();
    void PlayInput();
    nlohmann::json Summary() const;
    std::optional<std::string> ShippedResource(const std::string& name);

    const PlayerOptions& m_Options;
    Engine& m_Engine;
    const fw::BuildSettings& m_Settings;
    Timeline m_Timeline;
    std::shared_ptr<ZipArchive> m_Archive;
    std::shared_ptr<SceneAsset> m_Scene;
    std::shared_ptr<LogSink> m_Errors;
    std::shared_ptr<LogSink> m_Console;
    Handle<fw::Main> m_Main;
    std::string m_Shown[3];  // panel step, tip, version as last reported
    bool m_ScriptsStarted = false;
    bool m_HadMain = false;
    std::string m_LastState = "none";
    int m_RefusedMains = 0;
    std::string m_RefusedDetail;
    bool m_ManagersReadyAtStart = false;
    double m_NetworkStartSeconds = 0;
    int m_NetworkStartFrame = 0;
    bool m_PrintHooked = false;
    lua_State* m_HookedState = nullptr;
    int m_OriginalPrint = -1;
    std::vector<bool> m_PauseDone;
    std::shared_ptr<const InputScript> m_Input;  // --input, playing since the scripts started
};

}  // namespace bv::app
