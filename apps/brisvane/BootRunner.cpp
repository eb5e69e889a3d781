/*
 * Runs a game's start scene frame by frame from its app package until the boot succeeds, fails,
 * quits or hits a limit, then turns the outcome into an exit code and a summary. Run drives it in
 * order: Setup prepares process-wide state, LoadStartScene patches and wakes the scene, and the
 * frame loop steps the engine. Main reports back during those steps through static callbacks,
 * which record states, hook the scripts' print and start the input script. Verdict and Summary
 * then read the collected state before the engine is asked to quit. The callbacks, log sinks and
 * Lua hook point into this object, so the destructor has to undo them while the engine is still
 * alive.
 */
#include "apps/brisvane/BootRunner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include <lua.hpp>

#include "apps/brisvane/ExitCodes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageFormat.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/FileStream.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/ui/UiComponentTypes.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/BuildSettings.h"
#include "framework/core/boot/BootComponentTypes.h"
#include "framework/services/ServiceBackends.h"
#include "framework/core/boot/Main.h"
#include "framework/core/boot/NUpdate.h"
#include "framework/net/NetworkManager.h"
#include "framework/core/Util.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CipherKeys.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scripting/LuaManager.h"
#include "framework/tween/TweenComponentTypes.h"
#include "framework/ui/Localization.h"
#include "framework/update/UpdateManager.h"
#include "framework/effects/graphics/GraphicsComponentTypes.h"

namespace bv::app {

namespace {

using fw::AppConst;

// Applies only when neither a frame nor a seconds limit is given. 6000 frames over 200 s means 30
// frames per simulated second.
constexpr int kDefaultBootFrames = 6000;  // 200 s of simulated time
constexpr double kAudioTailSeconds = 3.0;  // of the running game, when its sound goes to a file
constexpr int kNetworkWaitMs = 5;
constexpr double kInputTailSeconds = 1.0;  // after the input script's last line

// Scripts' print() goes through the timeline, so it neither tears the progress bar nor goes
// missing from the --timeline record.
int ScriptPrint(lua_State* L) {
    // HookScripts stored this pointer as the closure's first upvalue. It stays valid because the
    // destructor puts the old print back before the timeline is destroyed.
    auto* timeline = static_cast<Timeline*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string line;
    // 'tostring' stays on top of the stack between rounds: each round copies it, pushes one
    // argument, calls, and pops the result again. print("a", 1) gives the line "a", a tab, "1".
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) line += '\t';
        // Copied by length, so zero bytes inside a string survive, and before the pop, because Lua
        // guarantees the pointer only while the value is on the stack.
        line.append(s, len);
        lua_pop(L, 1);
    }
    timeline->ScriptLine(line);
    return 0;
}

// Maps the three accepted spellings of each mode to the one name written into the scene, so "1"
// and "lua" both become "EncryptLua". Anything else, the empty string included, throws;
// LoadStartScene catches that and the run ends with kCannotStart.
std::string EncryptName(const std::string& v) {
    if (v == "None" || v == "0" || v == "none") return "None";
    if (v == "EncryptLua" || v == "1" || v == "lua") return "EncryptLua";
    if (v == "EncryptAll" || v == "2" || v == "all") return "EncryptAll";
    throw std::runtime_error("EncryptMode '" + v + "' is not one of None, EncryptLua, EncryptAll");
}

// Walks the object tree depth first, a node's own components before its children, and hands over
// each Main by reference so the callback can edit the document in place. Nodes without these
// arrays are passed over.
void ForEachMain(nlohmann::json& node, const std::function<void(nlohmann::json&)>& fn) {
    if (!node.is_object()) return;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (auto& comp : *c)
            if (comp.is_object() && comp.value("type", "") == "Main") fn(comp);
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (auto& child : *ch) ForEachMain(child, fn);
}

// Counts the engine's error lines, so a run whose log goes to a file still says it had some.
class ErrorCounter : public LogSink {
public:
    // The counter is atomic and is raised outside the lock; the mutex guards only the list of
    // messages. Other log types leave both untouched.
    void write(const LogEntry& entry) override {
        if (entry.type != LogType::Error && entry.type != LogType::Exception) return;
        ++count;
        std::lock_guard lock(m_Mutex);
        last.push_back(entry.message);
        if (last.size() > kKept) last.erase(last.begin());
    }
    // With four errors A, B, C, D the list ends as B, C, D while count is 4.
    static constexpr size_t kKept = 3;
    std::atomic<int> count{0};
    std::vector<std::string> last;  // the newest error lines, for a stalled boot's report

private:
    std::mutex m_Mutex;
};

// Used only when the engine has no log file. It keeps a reference to the timeline, so it must
// leave Log before the timeline is destroyed.
class TimelineLogSink : public LogSink {
public:
    explicit TimelineLogSink(Timeline& timeline) : m_Timeline(timeline) {}
    void write(const LogEntry& entry) override {
        m_Timeline.EngineLine("[" + std::string(ToString(entry.type)) + "] " + entry.message);
    }

private:
    Timeline& m_Timeline;
};

// The peak covers the whole process since it started, not just the boot. Linux gives ru_maxrss in
// KiB, so no conversion is needed.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

std::string BootRunner::SceneEntry(const std::string& sceneName) { return "assets/Scenes/" + sceneName + ".unity"; }

// Opens the package separately from Setup, so it can be asked before a runner exists. A package
// that cannot be opened gives false, just like one without the scene.
bool BootRunner::HasStartScene(const std::string& appPackage, const std::string& sceneName) {
    auto archive = ZipArchive::Open(appPackage);
    return archive && archive->contains(SceneEntry(sceneName));
}

// Options, engine and settings are kept as references, so all three must outlive the runner. The
// timeline is also told whether stdout is a terminal.
BootRunner::BootRunner(const PlayerOptions& options, Engine& engine, const fw::BuildSettings& settings)
    : m_Options(options), m_Engine(engine), m_Settings(settings), m_Timeline(stdout, ::isatty(STDOUT_FILENO) == 1) {
    // The timeline reads the frame number through this pointer into the engine's own time state,
    // so it needs no update per frame.
    m_Timeline.SetFrameSource(&m_Engine.time().frameCount);
    // One flag per requested pause, in the same order as pauseAt; PauseIfAsked uses the same index
    // for both.
    m_PauseDone.assign(m_Options.pauseAt.size(), false);
}

BootRunner::~BootRunner() {
    // Both sinks are null when Setup failed before making them.
    if (m_Errors) Log::RemoveSink(m_Errors);
    if (m_Console) Log::RemoveSink(m_Console);
    // The engine goes after this runner; its last lines reach the terminal unless they have a file.
    if (m_Options.logFile.empty()) Log::SetConsoleEnabled(true);
    // The VM outlives this runner (the engine goes later): give it back its own print.
    fw::LuaManager* lua = fw::App::luaManager();
    // A registry reference means something only in the state that made it. If the scripts' VM was
    // closed or replaced since the hook, there is nothing to give back and the old pointer must
    // not be used.
    if (m_PrintHooked && lua && lua->lua() && lua->lua()->L() == m_HookedState) {
        lua_rawgeti(m_HookedState, LUA_REGISTRYINDEX, m_OriginalPrint);
        lua_setglobal(m_HookedState, "print");
        luaL_unref(m_HookedState, LUA_REGISTRYINDEX, m_OriginalPrint);
    }
    // These statics outlive the runner and several of them capture it, so a late call from the
    // engine's shutdown would otherwise reach a destroyed object.
    fw::Main::OnBootState = nullptr;
    fw::Main::OnBootProgress = nullptr;
    fw::Localization::ShippedResourceReader = nullptr;
    fw::Localization::TestLoadFunctionSource = nullptr;
    fw::Localization::DeviceLanguageSource = nullptr;
}

// Collects the fields first and then writes them in that order to every Main, so a later entry for
// the same field wins: EncryptMode, then command line aliases, then explicit "m_..." settings.
// LoadStartScene must call it before the scene asset is built, since it changes only the JSON.
std::vector<std::string> BootRunner::ApplyMainOptions(nlohmann::json& scene, const fw::BuildSettings& settings,
                                                      const std::vector<std::string>& commandLineNames) {
    std::vector<std::pair<std::string, nlohmann::json>> fields;
    // NOTE: Main copies m_EncryptMode into AppConst, so the app's mode (what bvpack built the
    // content with) must reach that field or packages would be read with the wrong cipher.
    if (settings.has("EncryptMode")) fields.emplace_back("m_EncryptMode", EncryptName(settings.getString("EncryptMode")));
    // The update-only player's boot options given on the command line mean Main's fields here;
    // Main would overwrite AppConst with its own values otherwise.
    static const std::pair<const char*, const char*> kAliases[] = {
        {"BundleMode", "m_BundleMode"},         {"LocalBundleMode", "m_LocalBundleMode"},
        {"LoginMode", "m_LoginMode"},           {"LandScapeMode", "m_LandscapeMode"},
        {"LandscapeMode", "m_LandscapeMode"},   {"ShowBeAttackText", "m_ShowBeAttackText"},
        {"LocalServer", "m_LocalServer"},       {"EnableExitBattle", "m_EnableExitBattle"},
        {"LuaDebugEnable", "m_LuaDebugEnable"}, {"LoadingTipCount", "m_LoadingTipCount"},
        {"TipCount", "m_LoadingTipCount"},      {"AuthType", "m_AuthType"},
        {"TestInviteCode", "m_TestInviteCode"}};
    // An alias gives way when the settings also hold the field itself: with BundleMode and
    // m_BundleMode both set, only m_BundleMode is used. The value comes from the merged settings,
    // as the command line list carries names only.
    for (const std::string& name : commandLineNames)
        for (const auto& [alias, field] : kAliases)
            if (name == alias && !settings.has(field)) fields.emplace_back(field, settings.values()[name]);
    for (const auto& [name, value] : settings.values().items())
        if (name.rfind("m_", 0) == 0) fields.emplace_back(name, value);
    int mains = 0;
    std::vector<std::string> changed;
    // A document without "roots" gets a null entry here, which loops zero times and so ends in the
    // exception below.
    for (auto& root : scene["roots"])
        ForEachMain(root, [&](nlohmann::json& main) {
            ++mains;
            for (const auto& [name, value] : fields) {
                // A field that already has the wanted value is neither written nor reported, so
                // the result lists real changes only.
                if (main.contains(name) && main[name] == value) continue;
                main[name] = value;
                changed.push_back(name + " = " + value.dump());
            }
        });
    if (mains == 0) throw std::runtime_error("the start scene has no Main component");
    return changed;
}

// Tries ".bytes", ".txt" and the bare name in that order, so "tips" finds tips.bytes before
// tips.txt. An entry that exists but cannot be read counts as absent and the next one is tried.
std::optional<std::string> BootRunner::ShippedResource(const std::string& name) {
    // Shipped text resources are found by name without extension, as the engine's resources are.
    for (const char* ext : {".bytes", ".txt", ""}) {
        const std::string entry = "assets/Resources/" + name + ext;
        std::string text;
        if (m_Archive->contains(entry) && m_Archive->readEntry(entry, text)) return text;
    }
    return std::nullopt;
}

// Must succeed before LoadStartScene: the archive, cipher keys, component types and localization
// sources are all needed once the scene wakes. False makes Run return kCannotStart; what was set
// up by then is undone by the destructor.
bool BootRunner::Setup() {
    std::string error;
    m_Archive = ZipArchive::Open(m_Options.appPackage, &error);
    if (!m_Archive) {
        std::fprintf(stderr, "brisvane run: cannot open app package %s: %s\n", m_Options.appPackage.c_str(), error.c_str());
        return false;
    }
    const std::string pass = m_Settings.getString("CipherPassPhrase");
    const std::string salt = m_Settings.getString("CipherSaltPrefix");
    // With both settings empty the keys are left as they are. If just one is given the pair is
    // still passed on, so half a setting is not silently ignored.
    if (!pass.empty() || !salt.empty()) {
        try {
            fw::SetCipherKeys({pass, salt});
        } catch (const std::exception&) {
            // The keys themselves are never printed.
            std::fprintf(stderr, "brisvane run: CipherPassPhrase and CipherSaltPrefix must be 32 printable ASCII characters each\n");
            return false;
        }
    }
    // With a log file the engine's lines go there only; the terminal shows the boot. Without
    // one they go through the timeline, which keeps them off the progress bar's line.
    Log::SetConsoleEnabled(false);
    if (m_Options.logFile.empty()) {
        m_Console = std::make_shared<TimelineLogSink>(m_Timeline);
        Log::AddSink(m_Console);
    }
    // Added with or without a log file. Run and Summary cast it back to ErrorCounter, so no other
    // sink type may be stored in m_Errors.
    m_Errors = std::make_shared<ErrorCounter>();
    Log::AddSink(m_Errors);
    if (!PlayerPrefs::Open(m_Options.dataRoot))
        std::fprintf(stderr, "brisvane run: settings are kept in memory only for this run\n");
    ComponentRegistry& registry = ComponentRegistry::Default();
    fw::RegisterGameComponentTypes(registry);

    const std::string device = m_Options.deviceLanguage.empty() ? "English" : m_Options.deviceLanguage;
    // Captures a copy of the string rather than the runner, unlike the reader below it, which
    // needs the open archive.
    fw::Localization::DeviceLanguageSource = [device] { return device; };
    fw::Localization::ShippedResourceReader = [this](const std::string& name) { return ShippedResource(name); };
    fw::Localization::TestLoadFunctionSource = [](const std::string& path) -> std::optional<std::string> {
        // Looked up at each call, because no resource manager needs to exist yet when this is
        // installed. Without one the answer is "no text".
        fw::ResourceManager* rm = fw::App::resourceManager();
        return rm ? rm->LoadStringSyncLua(path) : std::nullopt;
    };
    return true;
}

// The order matters: the options go into the JSON, the asset is built from that JSON and
// registered, the callbacks are set, and only then is the scene loaded.
bool BootRunner::LoadStartScene() {
    const std::string entry = SceneEntry(m_Options.scene);
    std::string text, error;
    if (!m_Archive->readEntry(entry, text, &error)) {
        std::fprintf(stderr, "brisvane run: cannot read %s: %s\n", entry.c_str(), error.c_str());
        return false;
    }
    try {
        nlohmann::json doc = ObjectTemplateNode::ParseDocument(text, entry);
        std::vector<std::string> commandLine;
        for (const auto& [name, value] : m_Options.settings) commandLine.push_back(name);
        for (const std::string& name : ApplyMainOptions(doc, m_Settings, commandLine))
            m_Timeline.Note("boot option " + name + " (from the app's build settings and --set)");
        m_Scene = SceneAsset::FromJson(m_Options.scene + ".unity", doc.dump());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brisvane run: %s: %s\n", entry.c_str(), e.what());
        return false;
    }
    SceneAsset::Register(m_Scene, m_Engine.scenes());
    // Set before LoadScene because Main can already report states while the scene wakes. The state
    // crosses as an int since the header only forward-declares Main.
    fw::Main::OnBootState = [this](fw::Main::BootState s) { OnState(static_cast<int>(s)); };
    fw::Main::OnBootProgress = [this](float p, const std::string& file, int step) {
        m_Timeline.Progress(p, file, step);
        // The update reports a file it did not install too (failed, or discarded for its checksum).
        if (fw::UpdateManager* update = fw::App::updateManager()) {
            const auto& failed = update->FailedFiles();
            if (std::find(failed.begin(), failed.end(), file) != failed.end()) m_Timeline.FileFailed(file, step);
        }
        // Panel texts are read here as well as after each frame, so one that changes between two
        // progress reports within a single frame is still seen.
        WatchPanel();
    };
    try {
        if (!m_Engine.scenes().LoadScene(m_Scene->sceneName())) {
            std::fprintf(stderr, "brisvane run: the start scene %s did not load\n", entry.c_str());
            return false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brisvane run: the start scene %s failed while it woke: %s\n", entry.c_str(), e.what());
        return false;
    }
    std::vector<fw::Main*> mains = FindMains();
    // Remembers that a Main once existed. An empty m_Main later then means it was destroyed, which
    // BootFinished and Verdict treat differently from never having had one.
    m_HadMain = static_cast<bool>(m_Main);
    if (!m_Main && mains.empty()) {
        std::fprintf(stderr, "brisvane run: the start scene has no \"Global\" object with Main\n");
        return false;
    }
    return true;
}

// Runs once after loading and again after the boot, when more Mains may have appeared. It sets
// m_Main and the count of refused ones as side effects.
std::vector<fw::Main*> BootRunner::FindMains() {
    std::vector<fw::Main*> mains;
    SceneManager& scenes = m_Engine.scenes();
    // The scene for objects that survive scene changes is searched first, since it is added apart
    // from the numbered scenes and Main may have moved there.
    std::vector<Scene*> all{&scenes.dontDestroyOnLoadScene()};
    for (size_t i = 0; i < scenes.sceneCount(); ++i) all.push_back(scenes.GetSceneAt(i));
    for (Scene* scene : all)
        for (GameObject* root : scene->GetRootGameObjects())
            for (fw::Main* main : root->GetComponentsInChildren<fw::Main>(true)) mains.push_back(main);
    // Reset because of the second call, which would otherwise count the same refused Main twice.
    // The detail text is kept from the first refusal found.
    m_RefusedMains = 0;
    for (fw::Main* main : mains) {
        if (main->ownsBoot()) {
            m_Main = Handle<fw::Main>(main);
        } else {
            ++m_RefusedMains;
            if (m_RefusedDetail.empty()) m_RefusedDetail = main->verdictDetail();
        }
    }
    // No owner: report the refused one, so the verdict names why nothing booted.
    if (!m_Main && !mains.empty()) m_Main = Handle<fw::Main>(mains.front());
    return mains;
}

// Called by Main from inside a frame or while the scene wakes, so the work here happens before the
// boot moves on to its next action.
void BootRunner::OnState(int state) {
    const auto s = static_cast<fw::Main::BootState>(state);
    m_LastState = fw::ToString(s);
    m_Timeline.Step(fw::ToString(s));
    // The print hook goes in as soon as the script manager can exist, ahead of the ScriptsStarted
    // state, so output from starting scripts reaches the timeline too.
    if (s == fw::Main::BootState::ManagersRegistered) {
        HookScripts();
        if (!m_Options.deepLink.empty()) fw::ServiceBackends::DeliverDeepLink(m_Options.deepLink);
    }
    if (s == fw::Main::BootState::ScriptsStarted) {
        // Main calls Network.Start(111) right after this state, in the same frame.
        m_ScriptsStarted = true;
        m_ManagersReadyAtStart = fw::App::Instance().IsAllManagerReady();
        // Taken just before the call to Network.Start, so the time does not include what that
        // function itself takes.
        m_NetworkStartSeconds = m_Timeline.Now();
        m_NetworkStartFrame = m_Engine.time().frameCount;
        // Taps mean something only once the game's scripts are there to hear them.
        if (m_Options.input) m_Input = InputScript::Play(*EventSystem::current(), *m_Options.input);
    }
}

void BootRunner::HookScripts() {
    fw::LuaManager* lua = fw::App::luaManager();
    // Hooking twice would save ScriptPrint as the original print, and the destructor would then
    // restore a function that points to a dead timeline.
    if (!lua || !lua->lua() || m_PrintHooked) return;
    lua_State* L = lua->lua()->L();
    lua_getglobal(L, "print");
    // luaL_ref pops the old print and anchors it in the registry, so the garbage collector cannot
    // take it while the hook is in place.
    m_OriginalPrint = luaL_ref(L, LUA_REGISTRYINDEX);
    m_HookedState = L;
    lua_pushlightuserdata(L, &m_Timeline);
    lua_pushcclosure(L, &ScriptPrint, 1);
    lua_setglobal(L, "print");
    m_PrintHooked = true;
}

// Polls the update panel's three texts and reports a text only when it differs from the last one
// reported. m_Shown uses the same order as the arrays below.
void BootRunner::WatchPanel() {
    if (!m_Main || !m_Main->updateProgress) return;
    fw::NUpdate& panel = *m_Main->updateProgress;
    const Handle<Text>* texts[3] = {&panel.m_Step, &panel.m_Status, &panel.m_Version};
    static const char* kinds[3] = {"step", "tip", "version"};
    for (int i = 0; i < 3; ++i) {
        if (!*texts[i]) continue;
        const std::string& now = (*texts[i])->text();
        // An empty text is not remembered, so "Loading", "", "Loading" is reported once.
        if (now == m_Shown[i] || now.empty()) continue;
        m_Shown[i] = now;
        m_Timeline.PanelText(kinds[i], now);
    }
}

// A frame limit takes precedence over a seconds limit, and the default counts only without either.
bool BootRunner::LimitReached() const {
    const TimeState& t = m_Engine.time();
    if (m_Options.frames) return t.frameCount >= *m_Options.frames;
    // Summed frame times can land a hair under the target, such as 1.9999999999 for 2 s; the
    // tolerance keeps that from costing an extra frame.
    if (m_Options.seconds) return t.unscaledTime >= *m_Options.seconds - 1e-9;
    return t.frameCount >= kDefaultBootFrames;
}

// A negative entry means "once the scripts run"; any other is a frame number that must match
// exactly. With 120 and -1, the first fires in the boot loop at frame 120 and the second in the
// call after it.
void BootRunner::PauseIfAsked(bool scriptsRunning) {
    for (size_t i = 0; i < m_Options.pauseAt.size(); ++i) {
        const int at = m_Options.pauseAt[i];
        if (m_PauseDone[i] || (at < 0 ? !scriptsRunning : at != m_Engine.time().frameCount)) continue;
        // The frame count does not move during a pause, so without the flag a further call at the
        // same frame would pause again.
        m_PauseDone[i] = true;
        const bool started = m_Main && m_Main->m_started;
        // The timeline is told before the engine on both edges, so whatever the game logs in
        // reaction comes after the notice.
        m_Timeline.Pause(true, started);
        m_Engine.setPaused(true);
        m_Timeline.Pause(false, started);
        m_Engine.setPaused(false);
    }
}

// Must run before the quit is requested, because quitting releases the packages this lists.
// Managers that were never created give defaults instead of failing. Run adds the exit code
// afterwards.
nlohmann::json BootRunner::Summary() const {
    nlohmann::json s;
    fw::UpdateManager* update = fw::App::updateManager();
    fw::ResourceManager* rm = fw::App::resourceManager();
    s["contentVersion"] = update ? update->CurBundleVersion() : AppConst::BundleVersion;
    std::vector<std::string> loaded;
    if (rm)
        for (const auto& [name, info] : rm->LoadedAssetBundles())
            if (name != AppConst::AssetDir) loaded.push_back(name);
    // Makes the output independent of the container's own order.
    std::sort(loaded.begin(), loaded.end());
    s["packagesLoaded"] = loaded.size();
    s["packages"] = loaded;
    s["packagesInManifest"] = rm ? rm->GetAllAssetBundleList().size() : 0;
    s["manifestLoaded"] = rm && rm->LoadedAssetBundles().count(AppConst::AssetDir) != 0;
    const fw::Main::BootVerdict verdict = m_Main ? m_Main->verdict() : fw::Main::BootVerdict::Pending;
    s["reachedNetworkStart"] = verdict == fw::Main::BootVerdict::NetworkStarted;
    // Can be true while reachedNetworkStart is false: the state comes just before Network.Start,
    // which may be missing or raise an error.
    s["scriptsStarted"] = m_ScriptsStarted;
    s["verdict"] = fw::ToString(verdict);
    s["verdictDetail"] = m_Main ? m_Main->verdictDetail() : std::string();
    s["managersReadyAtNetworkStart"] = m_ManagersReadyAtStart;
    s["networkStartSeconds"] = m_NetworkStartSeconds;
    s["networkStartFrame"] = m_NetworkStartFrame;
    s["bootState"] = m_Main ? fw::ToString(m_Main->state()) : "none";
    s["bundleMode"] = AppConst::BundleMode;
    s["encryptMode"] = fw::ToString(AppConst::EncryptMode);
    s["unpackMode"] = fw::UpdateManager::UnpackMode();
    // Reading the language must not choose one: the getter stores its default when none is set.
    s["language"] = fw::Localization::CurrentLanguage();
    s["frames"] = m_Engine.time().frameCount;
    s["peakRssKiB"] = PeakRssKiB();
    s["logErrors"] = m_Errors ? static_cast<ErrorCounter&>(*m_Errors).count.load() : 0;
    s["log"] = m_Options.logFile;
    return s;
}

// --play-seconds: the running game for that long on the wall clock (its server messages arrive in
// real time), sleeping between frames until the network has something.
void BootRunner::PlayAfterStart() {
    if (m_Options.playSeconds <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_Options.playSeconds);
    // The steady clock is not moved by changes to the system time. The frame limit does not apply
    // here, but a failed input script ends the play early.
    while (!m_Engine.quitRequested() && std::chrono::steady_clock::now() < end && !(m_Input && m_Input->failed())) {
        m_Engine.step();
        if (m_Options.realtime) continue;
        // Web transfers take precedence; the game's own connection is waited on only when no
        // request is active.
        if (WebRequest::ActiveCount() > 0)
            WebRequest::WaitForActivity(kNetworkWaitMs);
        else
            fw::NetworkManager::WaitForEvents(kNetworkWaitMs);
    }
}

// --input: the game runs on until the script's last line played, and a second more so the last
// tap's panel or message has its frames.
void BootRunner::PlayInput() {
    if (!m_Input) return;
    // Unlike the play loop above, this waits only for web requests, so with none active the
    // script's simulated time runs as fast as frames can be computed.
    auto step = [this] {
        m_Engine.step();
        if (!m_Options.realtime && WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(kNetworkWaitMs);
    };
    while (!m_Engine.quitRequested() && !m_Input->finished() && !m_Input->failed() && !LimitReached()) step();
    if (m_Input->failed()) return;  // Run reports it
    // Counted from the frame the script ended on: finished at 12.0 s, it runs until 13.0 s. The
    // tail is also played when the frame limit ended the loop.
    const double until = m_Engine.time().unscaledTime + kInputTailSeconds;
    while (!m_Engine.quitRequested() && m_Engine.time().unscaledTime < until - 1e-9) step();
    // Only a warning. Run changes the exit code for a script that failed, not for one that was cut
    // short.
    if (!m_Input->finished())
        std::fprintf(stderr, "brisvane run: --input %s: stopped at the frame limit with %zu lines left\n",
                     m_Options.inputFile.c_str(), m_Input->remaining());
}

bool BootRunner::BootFinished() const {
    // A Main the scripts destroyed takes its boot with it: waiting longer shows nothing new.
    if (m_HadMain && !m_Main) return true;
    // Every verdict but Pending ends the wait, failures as well as success.
    return m_Main && m_Main->verdict() != fw::Main::BootVerdict::Pending;
}

// Opens the manifest package the way encrypted packages are read and drops the result; only
// whether it parses matters. Verdict asks this only for a stalled boot in EncryptAll mode.
bool BootRunner::PackagesDecipher() const {
    const std::string path = fw::Util::UpdatePath() + AppConst::AssetDir;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;  // nothing unpacked yet: not a key problem
    try {
        auto salt = fw::CABStream::PackageSalt(fw::ResourceManager::S(), AppConst::AssetDir);
        auto stream = std::make_shared<fw::CABStream>(FileStream::OpenRead(path), fw::ResourceManager::K(), salt);
        AssetBundle::LoadFromStream(stream, AppConst::AssetDir);
        return true;
    } catch (const PackageError&) {
        // A PackageError is taken as the sign of a wrong key: bytes deciphered with one do not
        // form a package.
        return false;
    } catch (const std::exception&) {
        return true;  // unreadable for another reason; the log says which
    }
}

// The order of the checks decides which cause wins: a failure Main recorded, then a quit by the
// application, then success, then the reasons for a stall.
int BootRunner::Verdict(std::string& cause, std::string& detail) {
    using V = fw::Main::BootVerdict;
    const V verdict = m_Main ? m_Main->verdict() : V::Pending;
    detail = m_Main ? m_Main->verdictDetail() : std::string();
    cause = fw::ToString(verdict);
    // A failure the boot itself saw comes first: it is why whatever followed went wrong.
    if (verdict != V::Pending && verdict != V::NetworkStarted && verdict != V::QuitDuringBoot)
        return exit_code::ForVerdict(verdict);
    if (m_Engine.quitRequested()) {
        const int app = m_Engine.exitCode();
        if (app != 0 || verdict == V::NetworkStarted) {
            cause = "the application quit with code " + std::to_string(app);
            return app;
        }
        cause = "the application quit (code 0) before Network.Start";
        return exit_code::kQuitBeforeNetworkStart;
    }
    if (verdict == V::NetworkStarted) {
        // A second Main turns an otherwise successful boot into kBadStartScene, though the owning
        // Main reached Network.Start.
        if (m_RefusedMains > 0) {
            cause = "the start scene has more than one Main";
            detail = m_RefusedDetail;
            return exit_code::kBadStartScene;
        }
        // It held the verdict's name until here; an empty cause tells Run that there is nothing to
        // print.
        cause.clear();
        return exit_code::kNetworkStarted;
    }
    // With Main gone its state cannot be asked, so the last one passed to OnState stands in.
    const std::string state = m_Main ? fw::ToString(m_Main->state()) : m_LastState;
    if (m_HadMain && !m_Main) {
        cause = "the boot component Main was destroyed during the boot";
        detail = "in state \"" + state + "\"";
        return exit_code::kNotStarted;
    }
    if (AppConst::EncryptMode == AppConst::BundleEncryptMode::EncryptAll && !PackagesDecipher()) {
        cause = "the packages do not decipher with the app's keys (wrong cipher keys?)";
        detail = "the boot stopped in state \"" + state + "\"";
        return exit_code::kWrongCipherKeys;
    }
    cause = "the boot did not reach Network.Start within " + std::to_string(m_Engine.time().frameCount) + " frames";
    detail = "it waited in state \"" + state + "\"";
    return exit_code::kNotStarted;
}

// The limits are checked before each step, and anything after the boot runs only if the scripts
// started. All paths past the setup go through Verdict, the summary and a quit.
int BootRunner::Run() {
    if (!Setup() || !LoadStartScene()) return exit_code::kCannotStart;
    m_Timeline.Info("app", m_Options.appPackage);
    m_Timeline.Info("dataRoot", m_Options.dataRoot);
    m_Timeline.Info("updateServer", AppConst::UpdateServer);
    while (!m_Engine.quitRequested() && !BootFinished() && !LimitReached()) {
        // Comes before the step, so a pause at frame 120 happens while the count is still 120.
        PauseIfAsked(false);
        m_Engine.step();
        WatchPanel();
        // Frames outside realtime mode do not follow the wall clock, so without this wait a
        // download could use up the whole frame limit before its data arrives.
        if (!m_Options.realtime && WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(kNetworkWaitMs);
    }
    if (m_ScriptsStarted && !m_Engine.quitRequested()) {
        PauseIfAsked(true);
        m_Engine.step();  // one frame of the running game: the scripts' first Update
        // Mixing into a file: the game runs on until the first seconds of its sound are in it.
        AudioSystem* audio = AudioSystem::Find();
        // Three seconds of engine time, not wall time, and used only when the audio backend writes
        // to a file.
        const double until = m_Engine.time().unscaledTime + kAudioTailSeconds;
        if (audio && audio->backend() == AudioBackend::Loopback && !audio->options().wavPath.empty())
            while (!m_Engine.quitRequested() && m_Engine.time().unscaledTime < until) m_Engine.step();
        // The input script has been playing since ScriptsStarted, so this stretch may already use
        // up part or all of it; PlayInput then runs what is left.
        PlayAfterStart();
        PlayInput();
    }
    // Skipped when Main was destroyed: a new search could put a refused Main in its place and hide
    // that from Verdict.
    if (m_Main) FindMains();
    std::string cause, detail;
    int code = Verdict(cause, detail);
    // The game booted, but the session it was to play stopped at a line that waited in vain.
    if (code == exit_code::kNetworkStarted && m_Input && m_Input->failed()) {
        code = exit_code::kInputScriptFailed;
        cause = "--input " + m_Input->failure();
    }
    nlohmann::json summary = Summary();
    if (!cause.empty()) m_Timeline.Note(cause);
    // A clean quit: Main's OnApplicationQuit calls the scripts and releases the packages.
    if (!m_Engine.quitRequested()) m_Engine.requestQuit(code);
    summary["exitCode"] = code;
    m_Timeline.Finish(summary);
    if (!m_Options.timelineFile.empty()) {
        std::string error;
        // A timeline that cannot be written is reported but leaves the exit code as it is.
        if (!m_Timeline.WriteJson(m_Options.timelineFile, &error)) std::fprintf(stderr, "brisvane run: %s\n", error.c_str());
    }
    // Flushed before anything goes to stderr, so the cause appears below the timeline when both
    // share a terminal.
    std::fflush(stdout);
    // The cause goes to the terminal also when --log sends the engine's lines to a file.
    if (code != 0 || !cause.empty()) {
        std::fprintf(stderr, "brisvane run: %s (exit %d)\n", cause.c_str(), code);
        if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
        // Only these two outcomes are inferred from a stall, so the newest engine errors are added
        // as a hint; the other codes carry their own detail.
        if (code == exit_code::kNotStarted || code == exit_code::kWrongCipherKeys)
            for (const std::string& line : static_cast<ErrorCounter&>(*m_Errors).last)
                std::fprintf(stderr, "  last error: %s\n", line.c_str());
    }
    std::fflush(stderr);
    return code;
}

}  // namespace bv::app
