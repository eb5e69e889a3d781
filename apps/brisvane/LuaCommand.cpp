// brisvane lua FILE [ARG]...: runs a Lua file in the game's VM with the framework around it (App
// and its managers on "Global", AppConst, Util, Debugger, Localization, the engine types), the
// tool game teams run their script unit tests with. Frames run after the chunk while frame tasks
// are alive, so scripts can test FrameTask bodies too.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <lua.hpp>

#include "apps/brisvane/Command.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/lua/LuaScriptLoader.h"
#include "engine/lua/LuaState.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/BuildSettings.h"
#include "framework/core/ThreadManager.h"
#include "framework/effects/NEffectManager.h"
#include "framework/net/NetworkManager.h"
#include "framework/resources/AtlasManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/scene/NSceneManager.h"
#include "framework/scripting/LuaManager.h"
#include "framework/services/AnalyticsManager.h"
#include "framework/services/AuthManager.h"
#include "framework/services/HelpshiftManager.h"
#include "framework/services/JPushManager.h"
#include "framework/services/SocialManager.h"
#include "framework/ui/UIManager.h"
#include "framework/update/UpdateManager.h"

namespace bv::app {

namespace {

namespace fs = std::filesystem;

// kHelp spells out the same option list, so a new option has to be added in both strings.
constexpr const char* kUsage = "[--scripts DIR] [--settings FILE] [--frames N] FILE [ARG]...";
constexpr const char* kHelp =
    "usage: brisvane lua [--scripts DIR] [--settings FILE] [--frames N] FILE [ARG]...\n"
    "\n"
    "Runs FILE in the game's Lua VM: the native libraries (lpeg, bit, socket.core, pb, cjson), the\n"
    "engine bindings and the framework's exports, with App and its managers on a \"Global\" object\n"
    "(no content is loaded: ResourceManager, UIManager and the rest exist, their loads find nothing).\n"
    "\n"
    "  --scripts DIR    the game's script folder (its Lua/): require \"Game/Login/LoginView\" reads\n"
    "                   DIR/Game/Login/LoginView.lua, as the script packages would serve it.\n"
    "                   Default: the folder of FILE.\n"
    "  --settings FILE  build settings (BuildSettings.json) applied to AppConst first.\n"
    "  --frames N       frames to run after the chunk at most (default 3000, 100 s simulated)\n"
    "                   while FrameTask tasks are alive; Update/LateUpdate run each frame.\n"
    "\n"
    "The global arg holds FILE at arg[0] and the ARGs from arg[1]. Exit status: 0 when the chunk\n"
    "and every frame task and Update ran without an uncaught error, 1 otherwise (the error and its\n"
    "traceback go to stderr, after everything printed so far), os.exit(code) ends with code,\n"
    "2 for a bad command line.\n";
constexpr int kDefaultFrames = 3000;

// Keeps the order of what a person sees: stdout is written out before any error line, and an
// uncaught Lua error anywhere (frame task, Update) makes the run fail.
class ScriptErrorSink : public LogSink {
public:
    // Prints each entry that is not Info, but counts only those of type Error or Exception whose
    // text starts with "Lua ". An error that a script logs itself in other words is shown without
    // failing the run.
    void write(const LogEntry& entry) override {
        // The managers' start-up lines are not the script's business.
        if (entry.type == LogType::Info) return;
        std::fflush(stdout);
        std::fprintf(stderr, "[%s] %s\n", ToString(entry.type).data(), entry.message.c_str());
        std::fflush(stderr);
        // The host's script errors ("Lua error in ...", "Lua frame task error: ..."), with or
        // without Debugger's time of day in front.
        std::string_view text = entry.message;
        // The time prefix is 14 characters: in "12:34:56.789: Lua error in x" the colons sit at 2
        // and 5 and ": " at 12 and 13, so cutting 14 leaves "Lua error in x". The size check comes
        // first because the indexing needs those characters to exist.
        if (text.size() > 14 && text[2] == ':' && text[5] == ':' && text.substr(12, 2) == ": ") text.remove_prefix(14);
        const bool luaError = text.rfind("Lua ", 0) == 0;
        if ((entry.type == LogType::Error || entry.type == LogType::Exception) && luaError) ++errors;
    }
    int errors = 0;
};

// os.exit(code): what was printed is written out, then the process ends with code.
int ScriptExit(lua_State* L) {
    // true gives 0, false gives 1, no argument gives 0 and a number gives itself. Booleans are
    // sorted out first because luaL_optinteger raises a Lua error for them.
    int code = 0;
    if (lua_isboolean(L, 1))
        code = lua_toboolean(L, 1) ? 0 : 1;
    else
        code = static_cast<int>(luaL_optinteger(L, 1, 0));
    // A null argument flushes all open output streams. It has to happen here because _Exit skips
    // destructors and atexit handlers and does not write out buffered text.
    std::fflush(nullptr);
    // Nothing else runs: the engine and the VM are still on the stack of this very call.
    std::_Exit(code);
}

int Usage(const std::string& why) {
    std::fprintf(stderr, "brisvane lua: %s\nusage: brisvane lua %s\n", why.c_str(), kUsage);
    return kUsageError;
}

// The folder as the script packages: "" -> "lua", "Game/Login" -> "lua_game_login".
void AddScriptFolders(LuaScriptLoader& loader, const fs::path& root) {
    // Errors of the walk go into ec, so a folder that cannot be read ends the loop and the
    // packages added up to then remain.
    std::error_code ec;
    loader.addPackage("lua", std::make_shared<DirectoryScriptSource>(root, true));
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory()) continue;
        std::string key = "lua_" + it->path().lexically_relative(root).generic_string();
        // char may be signed and tolower is undefined for negative values other than EOF, so each
        // byte goes through unsigned char.
        for (char& c : key) c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        loader.addPackage(key, std::make_shared<DirectoryScriptSource>(it->path(), true));
    }
}

// The sixteen managers, as the boot registers them; without content their loads find nothing.
void AddManagers() {
    fw::App& app = fw::App::Instance();
    app.AddManager<fw::LuaManager>("LuaManager");
    app.AddManager<fw::ObjectPoolManager>("ObjectPoolManager");
    app.AddManager<fw::ResourceManager>("ResourceManager");
    app.AddManager<fw::UIManager>("UIManager");
    // The string is the key, and here it differs from the class name: there is no N in front.
    app.AddManager<fw::NSceneManager>("SceneManager");
    app.AddManager<fw::ThreadManager>("ThreadManager");
    app.AddManager<fw::NetworkManager>("NetworkManager");
    app.AddManager<fw::UpdateManager>("UpdateManager");
    app.AddManager<fw::AtlasManager>("AtlasManager");
    app.AddManager<fw::SoundManager>("SoundManager");
    app.AddManager<fw::NEffectManager>("NEffectManager");
    app.AddManager<fw::AnalyticsManager>("AnalyticsManager");
    app.AddManager<fw::HelpshiftManager>("HelpshiftManager");
    app.AddManager<fw::JPushManager>("JPushManager");
    app.AddManager<fw::AuthManager>("AuthManager");
    app.AddManager<fw::SocialManager>("SocialManager");
}

// Checks the command line and input files first, then sets up engine, managers and VM, then runs
// the chunk and its frames. Mistakes in the first stage return at once; once the engine exists a
// failure only sets status, so that the tear-down at the end is still reached.
int runLua(const std::vector<std::string>& args) {
    std::string scripts, settingsFile, file;
    int frames = kDefaultFrames;
    size_t i = 0;
    // Options are read only up to the first argument that is not one. In "--frames 5 t.lua
    // --frames 9" the limit is 5, and the script gets "--frames" and "9" as its own arguments.
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        // Moves i onto the value, so the loop's ++i then passes both. A missing or empty value
        // gives false; one that begins with -- is accepted as it is.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return !out.empty();
        };
        if (a == "--scripts") {
            if (!value(scripts)) return Usage("--scripts needs a folder");
        } else if (a == "--settings") {
            if (!value(settingsFile)) return Usage("--settings needs a file");
        } else if (a == "--frames") {
            std::string v;
            char* end = nullptr;
            if (!value(v)) return Usage("--frames needs a whole number");
            long n = std::strtol(v.c_str(), &end, 10);
            // strtol leaves end at the first character it could not use, so "12x" is refused. A
            // number too large for long comes back as LONG_MAX and fails the upper bound, which
            // also keeps the cast to int in range. With 0 the chunk runs and no frame follows.
            if (*end != '\0' || n < 0 || n > 1000000000L) return Usage("--frames needs a whole number");
            frames = static_cast<int>(n);
        } else if (a == "--") {
            ++i;
            break;
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            break;
        }
    }
    if (i >= args.size()) return Usage("no Lua file given");
    file = args[i];
    const std::vector<std::string> scriptArgs(args.begin() + static_cast<long>(i) + 1, args.end());

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brisvane lua: cannot open %s\n", file.c_str());
        return 1;
    }
    std::ostringstream code;
    code << in.rdbuf();
    // A bare "test.lua" has an empty parent path; made absolute first, its parent is the current
    // folder.
    if (scripts.empty()) scripts = fs::absolute(file).parent_path().string();
    std::error_code ec;
    if (!fs::is_directory(scripts, ec)) return Usage("--scripts: " + scripts + " is not a folder");

    if (!settingsFile.empty()) {
        std::ifstream s(settingsFile, std::ios::binary);
        if (!s) return Usage("--settings: cannot read " + settingsFile);
        std::ostringstream text;
        text << s.rdbuf();
        try {
            fw::BuildSettings::Parse(text.str(), settingsFile).ApplyToAppConst();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brisvane lua: %s\n", e.what());
            return kUsageError;
        }
    }

    auto sink = std::make_shared<ScriptErrorSink>();
    Log::SetConsoleEnabled(false);
    Log::AddSink(sink);
    std::string dataRoot = (fs::temp_directory_path() / "brisvane-lua-XXXXXX").string();
    if (!::mkdtemp(dataRoot.data())) dataRoot = ".";

    int status = 0;
    {
        // This block sets the engine's lifetime: it is destroyed at the closing brace, before
        // App::Reset, while the sink is still attached and can print warnings from the shutdown.
        // Errors counted that late no longer change status.
        EngineOptions options;
        options.persistentDataPath = dataRoot;
        options.dataPath = fs::absolute(scripts).string();
        Engine engine(options);
        GameObject* global = GameObject::Create(fw::App::m_MainName);
        engine.scenes().DontDestroyOnLoad(global);
        AddManagers();
        fw::LuaManager* manager = fw::App::luaManager();
        // There is no early return here, so this failure goes through the same tear-down as a
        // normal run.
        if (!manager || !manager->lua()) {
            std::fprintf(stderr, "brisvane lua: the Lua VM could not be set up\n");
            status = 1;
        } else {
            AddScriptFolders(*manager->loader(), scripts);
            manager->Init();
            lua_State* L = manager->lua()->L();
            lua_getglobal(L, "os");
            lua_pushcfunction(L, &ScriptExit);
            lua_setfield(L, -2, "exit");
            lua_pop(L, 1);
            // arg[0] is the script, arg[1..] its arguments, arg[-1] the program.
            lua_createtable(L, static_cast<int>(scriptArgs.size()), 2);
            // In the rawseti calls -2 is the stack slot of the table, below the value just pushed,
            // and the last argument is the key. Keys -1 and 0 lie outside the array part, hence
            // the two hash slots asked of createtable.
            lua_pushstring(L, "brisvane");
            lua_rawseti(L, -2, -1);
            lua_pushstring(L, file.c_str());
            lua_rawseti(L, -2, 0);
            for (size_t k = 0; k < scriptArgs.size(); ++k) {
                lua_pushlstring(L, scriptArgs[k].data(), scriptArgs[k].size());
                lua_rawseti(L, -2, static_cast<int>(k + 1));
            }
            lua_setglobal(L, "arg");

            // Putting -- in front turns a first line such as "#!/usr/bin/env lua" into a Lua
            // comment. Its line break stays, so line numbers in error messages still match the
            // file.
            std::string text = code.str();
            // A leading #! line is skipped, as by the standalone interpreter.
            if (text.rfind("#", 0) == 0) text.insert(0, "--");
            // The @ marks the chunk name as a file name, so messages begin like "t.lua:12:"
            // instead of quoting source text.
            const std::string chunk = "@" + file;
            std::string error;
            if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) {
                error = lua_tostring(L, -1);
                lua_pop(L, 1);
            } else {
                // The loaded function is still on the stack and its arguments go above it, as a
                // protected call expects. The chunk thus receives them as ... besides the arg
                // table.
                for (const auto& a : scriptArgs) lua_pushlstring(L, a.data(), a.size());
                manager->lua()->pcall(static_cast<int>(scriptArgs.size()), 0, &error);
            }
            if (!error.empty()) {
                std::fflush(stdout);
                std::fprintf(stderr, "brisvane lua: %s\n", error.c_str());
                status = 1;
            } else {
                // Frame tasks started by the chunk run to their end (or the frame limit).
                for (int f = 0; f < frames && manager->ScriptTaskCount() > 0 && !engine.quitRequested(); ++f) engine.step();
                // Reaching the limit is reported but leaves status alone.
                if (manager->ScriptTaskCount() > 0) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "brisvane lua: %zu frame task(s) still running after %d frames\n",
                                 manager->ScriptTaskCount(), frames);
                }
                // Errors in frame tasks and Update reach this function only through the log, so
                // the sink's count decides. A quit request is looked at afterwards, and its exit
                // code replaces that result.
                if (sink->errors > 0) status = 1;
                if (engine.quitRequested()) status = engine.exitCode();
            }
        }
        std::fflush(stdout);
        // Managers and the VM go with the engine, before the data root does.
        fw::App::Instance().RemoveManager("LuaManager");
    }
    fw::App::Reset();
    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
    fs::remove_all(dataRoot, ec);
    std::fflush(nullptr);
    return status;
}

// Nothing else here refers to runLua; its address is handed over by this object, which is
// constructed during static initialization.
const CommandRegistration kLua({"lua", kUsage,
                                "Run a Lua file in the game's VM with the framework's exports (script unit tests);\n"
                                "      exits 0 when it ran without an uncaught error.",
                                &runLua});

}  // namespace

}  // namespace bv::app
