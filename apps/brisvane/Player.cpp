/*
 * Turns a set of player options into a running engine and an exit status. Prepare comes first: it
 * checks the paths, merges the package's settings with the --set values, copies them into the
 * AppConst statics and only then builds the engine and the display. Run then hands over to
 * BootRunner or steps the engine itself in RunUpdateOnly. There the update reports back through
 * callbacks: one prints progress, the other sets m_UpdateComplete, which ShouldStop polls between
 * frames. The framework reads its configuration from AppConst, so the statics have to be final
 * before the boot starts.
 */
#include "apps/brisvane/Player.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "apps/brisvane/BootRunner.h"
#include "apps/brisvane/ExitCodes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputScript.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/BuildSettings.h"
#include "framework/core/Util.h"
#include "framework/update/UpdateManager.h"

namespace bv::app {

namespace fs = std::filesystem;
using fw::AppConst;

namespace {

constexpr int kCannotStart = 2;
// A headless frame waits this long at most for the network, so simulated time does not race
// ahead of transfers that are still on the wire.
constexpr int kNetworkWaitMs = 5;

const char* StepName(int step) {
    if (step == AppConst::StartStep_Update) return "download";
    if (step == AppConst::StartStep_Unpack) return "unpack";
    if (step == AppConst::StartStep_Load) return "load";
    return "step";
}

// Names --set may give besides the app's own build settings: what the player and Main read.
const std::vector<std::string>& KnownSettings() {
    // A setting that ApplyBootOptions reads has to be listed here, or --set refuses it whenever
    // the package does not carry it.
    static const std::vector<std::string> names = {
        "AppsFlyerAppID", "AppsFlyerDevKey", "AppsFlyerInviteOneLinkID", "AuthType", "DebugAppId", "DebugUpdateServer",
        "DynamicLinkPrefix", "GlobalAppId", "GlobalUpdateServer", "GoogleOAuthClientId", "HomePageUrl", "IsDebug",
        "Platform", "UpdateServer", "CipherPassPhrase", "CipherSaltPrefix", "EncryptMode", "BundleMode",
        "LocalBundleMode", "LoginMode", "LandScapeMode", "LandscapeMode", "ShowBeAttackText", "LocalServer",
        "EnableExitBattle", "LuaDebugEnable", "LoadingTipCount", "TipCount", "TestInviteCode", "m_BundleMode",
        "m_EncryptMode", "m_LocalBundleMode", "m_LoginMode", "m_AuthType", "m_LandscapeMode", "m_ShowBeAttackText",
        "m_LocalServer", "m_EnableExitBattle", "m_ShowFPS", "m_LoadingTipCount", "m_TestInviteCode",
        "m_LuaDebugEnable", "m_UpdatePanel"};
    return names;
}

bool IsKnownSetting(const std::string& name) {
    const auto& names = KnownSettings();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Levenshtein distance that ignores case, kept in one row instead of a table. For "ab" and "b" the
// row starts as 0 1; after 'a' it is 1 1, after 'b' it is 2 1, and the last cell, 1, is the
// result: one deletion.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The cell still holds the value of the previous row; it is saved before being
            // overwritten because the next column needs it as its diagonal.
            const size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Up to three names within a few edits of name, closest first: "A, B or C".
std::string CloseNames(const std::string& name, std::vector<std::string> names) {
    // The candidates join two lists that may overlap, so duplicates are dropped or a name could be
    // suggested twice. The sort also fixes the order of equally close names, which stable_sort
    // below keeps.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // One edit per three letters, but at least two: "BundelMode" has 10 letters and so a limit of
    // 3, and "BundleMode" at distance 2 is suggested.
    const size_t limit = std::max<size_t>(2, name.size() / 3);
    std::vector<std::pair<size_t, std::string>> close;
    for (const std::string& n : names)
        if (size_t d = EditDistance(name, n); d <= limit) close.emplace_back(d, n);
    std::stable_sort(close.begin(), close.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (size_t i = 0; i < close.size() && i < 3; ++i)
        out += (i == 0 ? "" : i + 1 == std::min<size_t>(close.size(), 3) ? " or " : ", ") + close[i].second;
    return out;
}

// A file the run will write at its end must be writable now, not after a long boot.
bool CheckWritable(const std::string& option, const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    if (fs::is_directory(p, ec)) {
        std::fprintf(stderr, "brisvane run: %s %s: is a folder\n", option.c_str(), path.c_str());
        return false;
    }
    // p is absolute, so even a bare file name has a parent folder to test.
    const fs::path parent = p.parent_path();
    if (!fs::is_directory(parent, ec)) {
        std::fprintf(stderr, "brisvane run: %s %s: the folder %s does not exist\n", option.c_str(), path.c_str(),
                     parent.c_str());
        return false;
    }
    // The folder must be writable even when the file already exists; an existing file must be
    // writable as well.
    if (::access(parent.c_str(), W_OK) != 0 || (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0)) {
        std::fprintf(stderr, "brisvane run: %s %s: not writable\n", option.c_str(), path.c_str());
        return false;
    }
    return true;
}

std::string FreshDataRoot() {
    // mkdtemp creates the folder and overwrites the X characters in this buffer, so pattern holds
    // the real name afterwards. The exception on failure is caught in Prepare, which is why the
    // call sits inside its try block.
    std::string pattern = (fs::current_path() / "brisvane-data-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a data folder under " + fs::current_path().string());
    return pattern;
}

// The simulated clock runs faster than a device plays, so a headless run is silent unless told
// to mix into a file.
AudioOutputOptions AudioOutputFor(const PlayerOptions& o) {
    AudioOutputOptions audio;
    // An explicit audio option wins over the default that realtime selects. A value other than
    // "device" and "none" is taken as the path of the file to mix into.
    std::string mode = o.audio.empty() ? (o.realtime ? "device" : "none") : o.audio;
    if (mode == "device") {
        audio.backend = AudioBackend::Device;
    } else if (mode != "none") {
        audio.backend = AudioBackend::Loopback;
        audio.wavPath = mode;
    }
    return audio;
}

}  // namespace

Player::Player(PlayerOptions options) : m_Options(std::move(options)) {}

Player::~Player() {
    if (m_Display)
        for (int frame : m_Display->missedShots())
            std::fprintf(stderr, "brisvane run: no screenshot of frame %d: the run ended before it\n", frame);
    // The display goes before the engine, and the log sink goes last, so that what the engine logs
    // while shutting down still reaches the file. After a failed Prepare some of these are still
    // null.
    m_Display.reset();
    m_Engine.reset();
    if (m_LogFile) Log::RemoveSink(m_LogFile);
}

bool Player::LoadSettings(fw::BuildSettings& settings) {
    std::string error;
    auto archive = ZipArchive::Open(m_Options.appPackage, &error);
    if (!archive) {
        std::fprintf(stderr, "brisvane run: cannot open app package %s: %s\n", m_Options.appPackage.c_str(), error.c_str());
        return false;
    }
    std::string text;
    // A package without the entry is accepted and settings keeps its built-in values; an entry
    // that exists but cannot be read or parsed stops the run.
    if (!archive->contains(kBuildSettingsEntry)) {
        std::fprintf(stderr, "brisvane run: %s has no %s; using the built-in settings\n", m_Options.appPackage.c_str(),
                     kBuildSettingsEntry);
    } else if (!archive->readEntry(kBuildSettingsEntry, text, &error)) {
        std::fprintf(stderr, "brisvane run: cannot read %s: %s\n", kBuildSettingsEntry, error.c_str());
        return false;
    } else {
        try {
            settings = fw::BuildSettings::Parse(text, kBuildSettingsEntry);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brisvane run: %s\n", e.what());
            return false;
        }
    }
    for (const auto& [name, value] : m_Options.settings) {
        // A misspelt name would be ignored silently and the run would test something else.
        if (!settings.has(name) && !IsKnownSetting(name)) {
            // The package's own keys join the fixed names, so a misspelt app setting gets a
            // suggestion too.
            std::vector<std::string> names = KnownSettings();
            for (const auto& [key, v] : settings.values().items()) names.push_back(key);
            std::string close = CloseNames(name, names);
            std::fprintf(stderr, "brisvane run: --set %s: no such setting%s\n", name.c_str(),
                         close.empty() ? " (the names are the app's build settings and Main's m_... fields)"
                                       : ("; did you mean " + close + "?").c_str());
            return false;
        }
        // Set after the package was parsed, so the command line has the last word.
        settings.set(name, value);
    }
    return true;
}

// What the boot component copies from its editor fields into the settings.
void Player::ApplyBootOptions(const fw::BuildSettings& s) {
    // The fallback in most of these calls is the current AppConst value, so a setting that is
    // absent changes nothing. LoginMode is different: it becomes true when absent.
    AppConst::BundleMode = s.getBool("BundleMode", AppConst::BundleMode);
    AppConst::LocalBundleMode = s.getBool("LocalBundleMode", AppConst::LocalBundleMode);
    AppConst::LoginMode = s.getBool("LoginMode", true);
    // The inner call is the fallback of the outer one: LandScapeMode wins if both spellings are
    // present, and LandscapeMode counts only without it. The tip count below works the same way.
    AppConst::LandScapeMode = s.getBool("LandScapeMode", s.getBool("LandscapeMode", AppConst::LandScapeMode));
    AppConst::ShowBeAttackText = s.getBool("ShowBeAttackText", AppConst::ShowBeAttackText);
    AppConst::LocalServer = s.getBool("LocalServer", AppConst::LocalServer);
    AppConst::EnableExitBattle = s.getBool("EnableExitBattle", AppConst::EnableExitBattle);
    AppConst::LuaDebugEnable = s.getBool("LuaDebugEnable", AppConst::LuaDebugEnable);
    AppConst::TipCount = s.getInt("LoadingTipCount", s.getInt("TipCount", AppConst::TipCount));
    std::string auth = s.getString("AuthType", fw::ToString(AppConst::AuthType));
    // The comparison is exact: "Global" and "1" select Global, and any other text, "global"
    // included, selects Test.
    AppConst::AuthType = (auth == "Global" || auth == "1") ? AppConst::AuthTypeEnum::Global : AppConst::AuthTypeEnum::Test;
    if (s.has("TestInviteCode")) {
        AppConst::TestInviteCode = s.getString("TestInviteCode");
        // Records that a code was given at all, which an empty string alone could not show.
        AppConst::TestInviteCodeSet = true;
    }
    // Depends on AuthType, so it has to follow the assignment above; an explicit UpdateServer then
    // replaces the choice.
    AppConst::UpdateServer = AppConst::AuthType == AppConst::AuthTypeEnum::Global ? AppConst::GlobalUpdateServer
                                                                                   : AppConst::DebugUpdateServer;
    // A run may point at another patch server without editing the package.
    if (s.has("UpdateServer")) AppConst::UpdateServer = s.getString("UpdateServer");
    AppConst::Guide = true;
}

// Each false return has already printed its reason, and Run turns it into kCannotStart. The checks
// on files and options come before the data folder is created and the engine is built, so a wrong
// option is found early.
bool Player::Prepare() {
    std::error_code ec;
    if (!fs::is_regular_file(m_Options.appPackage, ec)) {
        std::fprintf(stderr, "brisvane run: no app package at %s\n", m_Options.appPackage.c_str());
        return false;
    }
    m_Options.appPackage = fs::absolute(m_Options.appPackage).lexically_normal().string();
    if (!m_Options.timelineFile.empty() && !CheckWritable("--timeline", m_Options.timelineFile)) return false;
    if (!m_Options.logFile.empty() && !CheckWritable("--log", m_Options.logFile)) return false;
    if (m_Options.audio.size() > 4 && m_Options.audio.ends_with(".wav") && !CheckWritable("--audio", m_Options.audio))
        return false;
    // Only a scene named on the command line is required. If the default scene is missing, this
    // passes and Run falls back to the content update.
    if (m_Options.sceneGiven && !m_Options.updateOnly && !BootRunner::HasStartScene(m_Options.appPackage, m_Options.scene)) {
        std::fprintf(stderr, "brisvane run: --scene %s: %s has no %s\n", m_Options.scene.c_str(), m_Options.appPackage.c_str(),
                     BootRunner::SceneEntry(m_Options.scene).c_str());
        return false;
    }
    if (!m_Options.logFile.empty()) {
        // Each run's log stands alone: lines of an earlier run would read as this one's.
        {
            // The inner scope closes this stream before FileLogSink opens the same file.
            std::ofstream truncate(m_Options.logFile, std::ios::trunc);
        }
        auto sink = std::make_shared<FileLogSink>(m_Options.logFile);
        if (!sink->isOpen()) {
            std::fprintf(stderr, "brisvane run: cannot write log file %s\n", m_Options.logFile.c_str());
            return false;
        }
        // Kept as a member so that the destructor can detach it, also when a later step of Prepare
        // fails.
        m_LogFile = sink;
        Log::AddSink(m_LogFile);
    }

    if (!m_Options.inputFile.empty()) {
        // A bad line stops the run before it starts, not halfway through.
        std::string error;
        auto script = InputScript::Load(m_Options.inputFile, error);
        if (!script) {
            std::fprintf(stderr, "brisvane run: --input %s\n", error.c_str());
            return false;
        }
        m_Options.input = std::make_shared<InputScript>(std::move(*script));
    }

    m_Settings = std::make_unique<fw::BuildSettings>();
    fw::BuildSettings& settings = *m_Settings;
    if (!LoadSettings(settings)) return false;
    try {
        if (m_Options.dataRoot.empty()) m_Options.dataRoot = FreshDataRoot();
        fs::create_directories(m_Options.dataRoot);
        m_Options.dataRoot = fs::absolute(m_Options.dataRoot).lexically_normal().string();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brisvane run: data root: %s\n", e.what());
        return false;
    }
    // The order matters: ApplyBootOptions uses current AppConst values as fallbacks and picks one
    // of the two update servers from there, so the package's settings have to be copied in first.
    settings.ApplyToAppConst();
    ApplyBootOptions(settings);

    EngineOptions options;
    options.clock = m_Options.realtime ? ClockMode::Real : ClockMode::Simulated;
    options.dataPath = m_Options.appPackage;
    options.persistentDataPath = m_Options.dataRoot;
    options.platform = "Android";
    options.isMobilePlatform = true;
    options.screenWidth = m_Options.screenWidth;
    options.screenHeight = m_Options.screenHeight;
    // Chosen before the AudioSystem extension is requested below, since that is what starts the
    // mix.
    AudioSystem::SetDefaultOutput(AudioOutputFor(m_Options));
    m_Engine = std::make_unique<Engine>(options);
    m_Engine->extension<AudioSystem>();  // the mix starts with the boot, not with the first sound
    EventSystem::current();              // window and scripted input reach the UI from the first frame
    m_Engine->targetFrameRate = 30;
    std::string displayError;
    m_Display = PlayerDisplay::Start(m_Options.display, &displayError);
    // Null means that the start failed, not that no window was asked for, so a run without drawing
    // needs a display object too.
    if (!m_Display) {
        std::fprintf(stderr, "brisvane run: %s\n", displayError.c_str());
        return false;
    }
    return true;
}

void Player::StartBoot() {
    GameObject* global = GameObject::Create(fw::App::m_MainName);
    m_Engine->scenes().DontDestroyOnLoad(global);
    fw::App& app = fw::App::Instance();
    app.AddManager<fw::UpdateManager>("UpdateManager");
    fw::UpdateManager* update = fw::App::updateManager();
    // Installed before StartUpdate, so an update that finishes at once is not missed. The action
    // only sets the flag and prints; the loop in RunUpdateOnly ends at its next check. It captures
    // this, which holds because the player owns the engine and destroys it first.
    update->SetCompleteAction([this, update] {
        m_UpdateComplete = true;
        std::printf("update complete: bundle version %d, updated index %s\n", update->CurBundleVersion(),
                    (fw::Util::UpdatePath() + AppConst::IndexFileName).c_str());
    });
    update->StartUpdate([this](float p, const std::string& file, int step) { ReportProgress(p, file, step); });
}

void Player::ReportProgress(float progress, const std::string& file, int step) {
    // One line per file or step, and every tenth in between.
    bool show = file != m_LastFile || step != m_LastStep || progress >= 1.0f || progress - m_LastShown >= 0.1f;
    // For one file and step, 0.00 is printed, 0.05 is skipped, 0.12 is printed, and the next line
    // is due from about 0.22.
    if (!show) return;
    // Rounded down, so 99.9 % does not read as 100.
    std::printf("progress %3d%% %s %s\n", static_cast<int>(std::floor(progress * 100.0f)), StepName(step), file.c_str());
    // Updated only when a line was printed. If skipped calls were stored too, a file advancing in
    // small steps would never gain the tenth it needs.
    m_LastFile = file;
    m_LastStep = step;
    m_LastShown = progress;
}

bool Player::ShouldStop() const {
    if (m_UpdateComplete || m_Engine->quitRequested()) return true;
    // Either limit may be unset, and the first one reached ends the run. The test precedes each
    // step, so a frame limit of 0 runs no frame.
    if (m_Options.frames && m_Engine->time().frameCount >= *m_Options.frames) return true;
    // Time adds up from fractions that binary numbers cannot hold exactly, so the sum may end a
    // hair below the limit; without the tolerance that would cost one more frame.
    if (m_Options.seconds && m_Engine->time().unscaledTime >= *m_Options.seconds - 1e-9) return true;
    return false;
}

int Player::Run() {
    if (!Prepare()) return kCannotStart;
    if (!m_Options.updateOnly && BootRunner::HasStartScene(m_Options.appPackage, m_Options.scene)) {
        std::printf("brisvane run: app %s, data root %s, start scene %s\n", m_Options.appPackage.c_str(),
                    m_Options.dataRoot.c_str(), BootRunner::SceneEntry(m_Options.scene).c_str());
        // The runner is given the engine and settings that this object owns, and it is gone again
        // before they are destroyed.
        BootRunner boot(m_Options, *m_Engine, *m_Settings);
        return boot.Run();
    }
    return RunUpdateOnly();
}

int Player::RunUpdateOnly() {
    std::printf("brisvane run: app %s, data root %s, update server %s, bundle mode %s\n", m_Options.appPackage.c_str(),
                m_Options.dataRoot.c_str(), AppConst::UpdateServer.c_str(), AppConst::BundleMode ? "on" : "off");
    StartBoot();
    std::shared_ptr<const InputScript> input;
    // Stays null without an input file, which the checks on input below allow for.
    if (m_Options.input) input = InputScript::Play(*EventSystem::current(), *m_Options.input);
    while (!ShouldStop() && !(input && input->failed())) {
        m_Engine->step();
        // With the real clock there is nothing to hold back, and with no transfer under way the
        // frame does not wait.
        if (!m_Options.realtime && WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(kNetworkWaitMs);
    }
    const int frames = m_Engine->time().frameCount;
    int code = 0;
    // The order sets the precedence: a failed input script hides a quit code, and a quit code
    // hides the message about an unfinished update. A completed update and a run stopped by its
    // limit both return 0.
    if (input && input->failed()) {
        code = exit_code::kInputScriptFailed;
        std::fprintf(stderr, "brisvane run: --input %s (exit %d)\n", input->failure().c_str(), code);
    } else if (m_Engine->quitRequested()) {
        code = m_Engine->exitCode();
        std::printf("application quit with code %d after %d frames\n", code, frames);
    } else if (!m_UpdateComplete) {
        std::printf("stopped after %d frames (%.2f s), update not complete\n", frames, m_Engine->time().unscaledTime);
    }
    std::fflush(stdout);
    return code;
}

}  // namespace bv::app
