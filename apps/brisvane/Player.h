#pragma once
// Runs an app package headless (or at real frame rate): the Android-like engine over the package
// zip and a data root, the build settings from inside the package, the "Global" object with the
// managers, and the boot's first step, the content update. With a start scene in the package it
// runs the whole boot instead (BootRunner).
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/gles/PlayerDisplay.h"

namespace bv {
class Engine;
class InputScript;
class LogSink;
}

namespace bv::fw {
class BuildSettings;
}

namespace bv::app {

struct PlayerOptions {
    std::string appPackage;  // the app package zip
    std::string dataRoot;    // persistent path; empty = a fresh folder under the current directory
    std::optional<int> frames;
    std::optional<double> seconds;
    bool realtime = false;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE, in order
    std::string logFile;
    // The full boot (when the app package has the start scene).
    std::string scene = "Start";  // assets/Scenes/<scene>.unity
    bool sceneGiven = false;      // --scene named it: a missing scene is an error, not update-only
    bool updateOnly = false;      // run only the content update even when a start scene exists
    std::string timelineFile;     // the boot's timeline as JSON
    std::string deviceLanguage;   // the emulated device's language name; empty = English
    std::vector<int> pauseAt;     // pause and resume before frame N; -1 = once the scripts started
    std::string audio;            // "device", "none" or a WAV file to mix into; empty = device with --realtime, else none
    double playSeconds = 0;       // after Network.Start, the game runs on this many wall-clock seconds
    std::string deepLink;         // an app-open link delivered to the game as the attribution service would
    DisplayOptions display;       // drawing, --window and screenshots
    std::string inputFile;        // --input: a recorded input script (docs/input.md)
    std::shared_ptr<InputScript> input;  // inputFile, parsed before the run starts
};

class Player {
public:
    // The build settings file inside the app package.
    static constexpr const char* kBuildSettingsEntry = "assets/BuildSettings.json";

    explicit Player(PlayerOptions options);
    ~Player();

    // With a start scene: boots it until Network.Start (BootRunner::Run gives the status). Else
    // runs until the update completes, the app quits or a frame/time limit is reached. Returns the
    // process exit status: the app's quit code, else 0; 2 when the player cannot start.
    int Run();

private:
    bool Prepare();
    bool LoadSettings(fw::BuildSettings& settings);
    int RunUpdateOnly();
    static void ApplyBootOptions(const fw::BuildSettings& settings);
    void StartBoot();
    bool ShouldStop() const;
    void ReportProgress(float progress, const std::string& file, int step);

    PlayerOptions m_Options;
    std::unique_ptr<fw::BuildSettings> m_Settings;
    std::unique_ptr<Engine> m_Engine;
    std::unique_ptr<PlayerDisplay> m_Display;
    std::shared_ptr<LogSink> m_LogFile;
    bool m_UpdateComplete = false;
    std::string m_LastFile;
    int m_LastStep = 0;
    float m_LastShown = -1;
};

}  // namespace bv::app
