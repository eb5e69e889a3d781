// `brisvane lua FILE`: the tool game teams run their script unit tests with. The framework's
// exports are there without content, require finds the game's modules, frame tasks run, and an
// uncaught error anywhere is a failing exit with the error after what the script printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string output;  // stdout and stderr, as they interleave
};

// Runs the built program with args and collects its exit status and output. dir must exist, as
// out.txt is written there.
Result Brisvane(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> argv{(test::BinaryDir() / "apps/brisvane/brisvane").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const fs::path out = dir / "out.txt";
    // Callers may use one dir for several runs; without this, a run that wrote no file would be
    // judged by the output of the one before.
    fs::remove(out);
    Result r{test::RunProgram(argv, out.string()), ""};
    if (fs::exists(out)) r.output = test::ReadFile(out);
    return r;
}

// One script with the command line, exit status and output it should give.
struct LuaCase {
    const char* name;
    const char* script;
    std::vector<std::string> args;  // before FILE; "SCRIPTS" is the game's Lua folder
    int status;
    std::vector<const char*> printed;  // in this order in the output
};

TEST(LuaCommand, ScriptsGetTheFrameworkAndAnHonestExitStatus) {
    // Expected texts follow Lua's print, which puts tabs between values: the arguments case prints
    // true, "one" and the count 2 as "true\tone\t2". The version 0.5.0 stands here and again in
    // the test below, so both change with it.
    const LuaCase cases[] = {
        {"framework exports",
         "print(App.LuaManager ~= nil, App.ResourceManager ~= nil, App.UIManager ~= nil, App.Instance ~= nil)\n"
         "print(AppConst.Version, type(Util.md5), type(Debugger.LogError), type(Localization.Get))\n"
         "print(GameObject.Find('Global') ~= nil, type(Time.frameCount))\n",
         {}, 0, {"true\ttrue\ttrue\ttrue", "0.5.0\tfunction\tfunction\tfunction", "true\tnumber"}},
        {"require from the game's scripts", "print(require('Common/Greeting').Text('x'))\n", {"--scripts", "SCRIPTS"}, 0,
         {"Brisvane x: Main started"}},
        {"arguments", "print(arg[0] ~= nil, arg[1], select('#', ...))\n", {}, 0, {"true\tone\t2"}},
        {"frame tasks run after the chunk",
         "FrameTask.Start(function() FrameTask.WaitSeconds(1) print('after a second', Time.frameCount >= 30) end)\n"
         "print('chunk done')\n",
         {}, 0, {"chunk done", "after a second\ttrue"}},
        {"an error after output", "print('before the error') error('boom')\n", {}, 1, {"before the error", "boom", "stack traceback"}},
        {"a failing assert in a frame task",
         "FrameTask.Start(function() FrameTask.WaitNextFrame() print('in the task') assert(false, 'task check failed') end)\n",
         {}, 1, {"in the task", "task check failed"}},
        {"os.exit with a code", "print('leaving') os.exit(5)\n", {}, 5, {"leaving"}},
        {"a syntax error", "print(\n", {}, 1, {"unexpected symbol"}},
    };
    for (const LuaCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::WriteFile(dir / "case.lua", c.script);
        std::vector<std::string> args{"lua"};
        // The source folder is known only at run time, so the table holds the word SCRIPTS and the
        // path is put in here.
        for (const std::string& a : c.args) args.push_back(a == "SCRIPTS" ? (test::SourceDir() / "game/Lua").string() : a);
        args.push_back((dir / "case.lua").string());
        // Arguments for the script go after FILE, while c.args goes before it. The case is found
        // by its name, so renaming it in the table means changing this line too.
        if (std::string(c.name) == "arguments") args.insert(args.end(), {"one", "two"});
        Result r = Brisvane(args, dir.path());
        EXPECT_EQ(r.status, c.status) << r.output;
        // Each search starts where the last match began, which checks the order: "chunk done" has
        // to come before "after a second". A text that is not found leaves at unchanged, so the
        // remaining ones are still checked.
        size_t at = 0;
        for (const char* text : c.printed) {
            size_t found = r.output.find(text, at);
            EXPECT_NE(found, std::string::npos) << "'" << text << "' (in order) in\n" << r.output;
            if (found != std::string::npos) at = found;
        }
        // The managers' start-up lines are not the script's output.
        EXPECT_EQ(r.output.find("[Info]"), std::string::npos) << r.output;
    }
}

// Checks the three exit statuses: 0 for help and version, 2 for a command line that is refused, 1
// for a Lua file that cannot be opened. x.lua is never created, because the unknown option has to
// be reported before the file matters.
TEST(LuaCommand, HelpAndBadCommandLines) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* printed;
    };
    const Case cases[] = {
        {{"lua", "--help"}, 0, "usage: brisvane lua"},
        {{"run", "--help"}, 0, "Exit status: 0 Main ran and Network.Start returned"},
        {{"--version"}, 0, "brisvane 0.5.0"},
        {{"lua"}, 2, "no Lua file given"},
        {{"lua", "--frame", "3", "x.lua"}, 2, "unknown option --frame"},
        {{"lua", (dir / "missing.lua").string()}, 1, "cannot open"},
    };
    for (const Case& c : cases) {
        // Names a case by its last argument, so a failure under "--help" can be either of the
        // first two; the expected text tells them apart.
        SCOPED_TRACE(c.args.back());
        Result r = Brisvane(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.printed), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace bv
