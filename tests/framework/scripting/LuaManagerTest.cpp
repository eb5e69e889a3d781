// LuaManager on real script packages: which packages it registers, where modules are found, the
// entry script, and the calls into scripts with their argument limits and typed results.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/lua/LuaRef.h"
#include "framework/scripting/LuaLooper.h"
#include "framework/scripting/ScriptUtil.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Records every call of the probe functions as "name(arg,arg,...)" in the global `calls`.
const char* kProbes = R"lua(
calls = {}
local function record(name, ...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    calls[#calls + 1] = name .. "(" .. table.concat(parts, ",") .. ")"
end
function Main() record("Main") end
Network = {}
function Network.Start(code) record("Network.Start", code) return code end
function Five(...) record("Five", ...) return select('#', ...) end
function Boom() error("boom in script") end
function Typed(kind)
    if kind == "int" then return 42 elseif kind == "string" then return "text"
    elseif kind == "bool" then return true elseif kind == "table" then return { answer = 7 } end
end
local objects, nextHandle = {}, 0
function InitializeClassHandle(className, ...)
    if className ~= "Thing" then return 0 end
    nextHandle = nextHandle + 1
    objects[nextHandle] = { Poke = function(self, ...) record("Poke", nextHandle, ...) return "poked" end }
    record("InitializeClassHandle", className, ...)
    return nextHandle
end
function CallHandleFunction(handle, name, ...)
    local obj = objects[handle]
    return obj[name](obj, ...)
end
function CallCount() return #calls end
)lua";

class LuaManagerTest : public ScriptingTest {
protected:
    // Puts the probe script in as Main.lua, replacing an entry of that name in extra, and runs it.
    // The call log therefore opens with Main() in tests that use this helper. The result reports
    // whether the VM started, not whether Main ran.
    bool StartWithProbes(ScriptFiles extra = {}) {
        extra["Main.lua.bytes"] = kProbes;
        WriteScriptPackage("lua.unity3d", extra);
        if (!StartLua()) return false;
        lua().StartMain();
        return true;
    }
    // Joins the log inside the VM and reads it back through the global result. Run returns the
    // error text, empty on success; a failed chunk gives "?", which matches no expected log.
    std::string Calls() {
        return Run("result = table.concat(calls, ' ')").empty() ? Global("result") : "?";
    }
};

TEST_F(LuaManagerTest, StartMainRunsMainLuaAndItsMain) {
    ASSERT_TRUE(StartWithProbes());
    EXPECT_EQ(Calls(), "Main()");
    EXPECT_TRUE(lua().IsStarted());
    EXPECT_TRUE(lua().Ready());
}

TEST_F(LuaManagerTest, MissingMainIsLoggedAndNothingBreaks) {
    // The chunk itself runs, so loaded is set; the error comes afterwards, when no function Main
    // is found.
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "loaded = true"}});
    ASSERT_TRUE(StartLua());
    lua().StartMain();
    EXPECT_EQ(Global("loaded"), "true");
    EXPECT_TRUE(log().contains(LogType::Error, "Main does not exist"));
}

TEST_F(LuaManagerTest, AMainThatDoesNotCompileIsLoggedAndMainIsNotCalled) {
    // Lua compiles the whole file before running any of it. The bad second line therefore keeps
    // the valid Main on the first line from being defined, and called stays nil.
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "function Main() called = true end\nthis is not lua"}});
    ASSERT_TRUE(StartLua());
    lua().StartMain();
    EXPECT_EQ(Global("called"), "nil");
    EXPECT_TRUE(log().contains(LogType::Error, "Main.lua:2"));
}

TEST_F(LuaManagerTest, RemovingTheManagerClosesTheVm) {
    ASSERT_TRUE(StartWithProbes());
    App::Instance().RemoveManager("LuaManager");
    // The looper is looked up after one engine step, so the test does not demand that the
    // component vanish at once.
    engine().step();
    EXPECT_EQ(App::luaManager(), nullptr);
    EXPECT_EQ(GameObject::Find("Global")->GetComponent<LuaLooper>(), nullptr);
}

struct PackageCase {
    const char* fileName;
    const char* registeredAs;  // nullptr: not a script package
};
// GoogleTest finds this overload by the argument's namespace and names the package in its output;
// without it the struct would be printed as raw bytes.
void PrintTo(const PackageCase& c, std::ostream* os) { *os << c.fileName; }

class ScriptPackageTest : public LuaManagerTest, public ::testing::WithParamInterface<PackageCase> {};

// The prefix test is case-sensitive; the registered name is lower-cased without the extension.
TEST_P(ScriptPackageTest, RegistersLuaPrefixedPackagesOnly) {
    const PackageCase& c = GetParam();
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "function Main() end"}});
    WriteScriptPackage(c.fileName, {{"Probe.lua.bytes", "return 1"}});
    ASSERT_TRUE(StartLua());
    // A refused package must be absent under its own spelling and under the lower-cased one, so
    // Lua_shop is looked up as lua_shop too.
    if (c.registeredAs)
        EXPECT_TRUE(lua().loader()->hasPackage(c.registeredAs));
    else
        for (const char* key : {"Lua_shop", "lua_shop", "ui_main", "luashop"}) EXPECT_FALSE(lua().loader()->hasPackage(key));
    // The neighbouring package must not disturb the registration of the root one.
    EXPECT_TRUE(lua().loader()->hasPackage("lua"));
}

// luashop shows that the prefix is just lua, with no underscore needed. lua_Game_Shop shows that
// capitals after the prefix are accepted and lowered, while a capital in the prefix itself is
// refused.
INSTANTIATE_TEST_SUITE_P(Names, ScriptPackageTest,
                         ::testing::Values(PackageCase{"lua_game_login.unity3d", "lua_game_login"},
                                           PackageCase{"lua_Game_Shop.unity3d", "lua_game_shop"},
                                           PackageCase{"luashop.unity3d", "luashop"},
                                           PackageCase{"Lua_shop.unity3d", nullptr},
                                           PackageCase{"ui_main.unity3d", nullptr}));

TEST_F(LuaManagerTest, ModulesComeFromThePackageOfTheirDirectory) {
    // The directory part of a module name selects the package and the last part selects the file:
    // Game/Login/LoginView becomes package lua_game_login and file LoginView.lua.bytes.
    // Game/Shared goes to lua_game, so a package for a parent directory and one for its child stay
    // separate.
    WriteScriptPackage("lua_game_login.unity3d", {{"LoginView.lua.bytes", "return { name = 'login view' }"}});
    WriteScriptPackage("lua_game.unity3d", {{"Shared.lua.bytes", "return 'shared'"}});
    ASSERT_TRUE(StartWithProbes());
    EXPECT_EQ(Run("v = require('Game/Login/LoginView').name"), "");
    EXPECT_EQ(Global("v"), "login view");
    EXPECT_EQ(Run("dotted = require('Game.Login.LoginView').name"), "");
    EXPECT_EQ(Global("dotted"), "login view");
    EXPECT_EQ(Run("s = require('Game/Shared')"), "");
    EXPECT_EQ(Global("s"), "shared");
    // The file part keeps its case; a package that is not registered has nothing.
    EXPECT_NE(Run("require('Game/Login/loginview')"), "");
    EXPECT_NE(Run("require('Game/Battle/BattleView')"), "");
    // DoFile takes the path with its .lua extension and reports a missing file by returning false.
    EXPECT_TRUE(lua().DoFile("Game/Login/LoginView.lua"));
    EXPECT_FALSE(lua().DoFile("Game/Login/Missing.lua"));
}

TEST_F(LuaManagerTest, CallFunctionByDottedNameReturnsTypedResults) {
    ASSERT_TRUE(StartWithProbes());
    EXPECT_EQ(lua().CallFunction<int>("Network.Start", 111), 111);
    EXPECT_EQ(lua().CallFunction<int>("Typed", "int"), 42);
    EXPECT_EQ(lua().CallFunction<std::string>("Typed", "string"), "text");
    EXPECT_TRUE(lua().CallFunction<bool>("Typed", "bool"));
    LuaRef table = lua().CallFunction<LuaRef>("Typed", "table");
    EXPECT_TRUE(table.isTable());
    // A result of another type is the default, not a conversion.
    EXPECT_EQ(lua().CallFunction<int>("Typed", "string"), 0);
    // The kind none matches no branch of Typed, which then returns no value; that gives an empty
    // string.
    EXPECT_EQ(lua().CallFunction<std::string>("Typed", "none"), "");
}

TEST_F(LuaManagerTest, FiveArgumentsAreCalledSixCallNothing) {
    ASSERT_TRUE(StartWithProbes());
    // Clearing here limits the error count below to the two calls under test.
    log().clear();
    EXPECT_EQ(lua().CallFunction<int>("Five", 1, 2, 3, 4, 5), 5);
    // The refusal is silent: the caller gets 0, the probe records nothing and no error is logged.
    // A caller cannot tell this from a function that returned 0.
    EXPECT_EQ(lua().CallFunction<int>("Five", 1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(Calls(), "Main() Five(1,2,3,4,5)");
    EXPECT_EQ(log().count(LogType::Error), 0u);
}

TEST_F(LuaManagerTest, MissingFunctionsAndScriptErrorsGiveDefaults) {
    ASSERT_TRUE(StartWithProbes());
    EXPECT_EQ(lua().CallFunction<int>("Network.Nothing", 1), 0);
    EXPECT_TRUE(log().contains(LogType::Error, "Network.Nothing does not exist"));
    // The lookup already fails at the table here, one step earlier than for Network.Nothing, and
    // must end in the same default.
    EXPECT_EQ(lua().CallFunction<int>("NoTable.Start"), 0);
    EXPECT_EQ(lua().CallFunction<int>("Boom"), 0);
    // Taken right after Boom, so the last entry is its error.
    auto errors = log().messages(LogType::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("boom in script"), std::string::npos);
    EXPECT_NE(errors.back().find("stack traceback"), std::string::npos) << errors.back();
    // The host's errors go through the framework's error log: time of day first, then which function.
    for (const char* expected : {": Lua function Network.Nothing does not exist", ": Lua error in Boom: "}) {
        auto it = std::find_if(errors.begin(), errors.end(), [&](const std::string& m) { return m.find(expected) != std::string::npos; });
        ASSERT_NE(it, errors.end()) << expected;
        // The time fills the first 12 characters, so the colon that opens the expected text stands
        // at index 12. A change to the time format would break this.
        EXPECT_EQ(it->find(expected), 12u) << *it;
    }
    // The VM goes on.
    EXPECT_EQ(lua().CallFunction<int>("Network.Start", 3), 3);
}

TEST_F(LuaManagerTest, ObjectFunctionsGoThroughCallHandleFunction) {
    ASSERT_TRUE(StartWithProbes());
    // The extra arguments follow the class name into InitializeClassHandle, whose result is the
    // handle. The probe counts from 1 and returns 0 for a class it does not know.
    int handle = lua().InitializeLuaObject("Thing", "a", 2);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(lua().InitializeLuaObject("Unknown"), 0);
    // The handle and the function name count towards the limit of five, so three arguments of its
    // own are the most that fit.
    EXPECT_EQ(lua().CallObjectFunction<std::string>(handle, "Poke", 1, 2, 3), "poked");
    // Four arguments of its own make six in all: nothing is called.
    EXPECT_EQ(lua().CallObjectFunction<std::string>(handle, "Poke", 1, 2, 3, 4), "");
    // No script object.
    EXPECT_EQ(lua().CallObjectFunction<std::string>(0, "Poke"), "");
    EXPECT_EQ(lua().CallObjectFunction<std::string>(-1, "Poke"), "");
    // The first 1 in Poke is the handle that the probe records, followed by the arguments 1, 2 and
    // 3. Unknown returned before recording, and the refused calls left no entry.
    EXPECT_EQ(Calls(), "Main() InitializeClassHandle(Thing,a,2) Poke(1,1,2,3)");
}

TEST_F(LuaManagerTest, InitializeLuaObjectPassesAtMostFourExtraArguments) {
    ASSERT_TRUE(StartWithProbes());
    // The class name takes one of the five places: four extras fit, a fifth makes six and yields 0
    // without a handle.
    EXPECT_GT(lua().InitializeLuaObject("Thing", 1, 2, 3, 4), 0);
    EXPECT_EQ(lua().InitializeLuaObject("Thing", 1, 2, 3, 4, 5), 0);
}

TEST_F(LuaManagerTest, UtilCallMethodCallsModuleDotFunction) {
    ASSERT_TRUE(StartWithProbes());
    ScriptUtil::CallMethod("Network", "Start", 111);
    EXPECT_EQ(Run("Util.CallMethod('Network', 'Start', 7)"), "");
    // Six arguments are over the limit, yet the script sees no error; the call is simply missing
    // from the log below.
    EXPECT_EQ(Run("Util.CallMethod('Network', 'Start', 1, 2, 3, 4, 5, 6)"), "");
    EXPECT_EQ(Calls(), "Main() Network.Start(111) Network.Start(7)");
}

TEST_F(LuaManagerTest, TheFrameLoopSurvivesScriptErrors) {
    // Update raises its error in the second frame, after counting it. Reaching 5 in frames shows
    // that later updates still run, and 5 in late shows that LateUpdate ran even in the failing
    // frame.
    ASSERT_TRUE(StartWithProbes({{"Frame.lua.bytes", R"lua(
        frames, late = 0, 0
        function Update(dt, unscaled) frames = frames + 1; if frames == 2 then error("frame two") end end
        function LateUpdate() late = late + 1 end
    )lua"}}));
    ASSERT_TRUE(lua().DoFile("Frame.lua"));
    engine().runFrames(5);
    EXPECT_EQ(Global("frames"), "5");
    EXPECT_EQ(Global("late"), "5");
    EXPECT_TRUE(log().contains(LogType::Error, "frame two"));
    ASSERT_NE(lua().loop(), nullptr);
    // The driver counts the one failure, so the loop notes errors as it carries on.
    EXPECT_EQ(lua().loop()->driver()->errorCount(), 1);
}

TEST_F(LuaManagerTest, ScriptFrameTasksRunOnTheManager) {
    ASSERT_TRUE(StartWithProbes());
    EXPECT_EQ(Run("done = false; FrameTask.Start(function() FrameTask.WaitFrames(2); done = true end)"), "");
    // Four frames leave room beyond the two the task waits for, so the test does not depend on the
    // exact frame in which it resumes.
    engine().runFrames(4);
    EXPECT_EQ(Global("done"), "true");
}

TEST_F(LuaManagerTest, CloseDisposesTheVmAndLaterCallsDoNothing) {
    ASSERT_TRUE(StartWithProbes());
    // This reference to a table is kept across Close, to show that it turns invalid with the VM.
    LuaRef fn = lua().CallFunction<LuaRef>("Typed", "table");
    lua().Close();
    engine().step();
    EXPECT_EQ(lua().lua(), nullptr);
    EXPECT_EQ(lua().loop(), nullptr);
    EXPECT_EQ(GameObject::Find("Global")->GetComponent<LuaLooper>(), nullptr);
    EXPECT_FALSE(fn.isValid());
    EXPECT_EQ(lua().CallFunction<int>("Network.Start", 1), 0);
    EXPECT_FALSE(lua().DoFile("Main.lua"));
    lua().LuaGC();
    // Like LuaGC above, this has no result to check; the test is that it returns with the VM gone.
    ScriptUtil::CallMethod("Network", "Start", 1);
}

TEST_F(LuaManagerTest, CallsBeforeInitFindNoGameScripts) {
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", kProbes}});
    WriteManifest();
    // The manager is added by hand instead of through StartLua, so the next call meets it before
    // Init.
    App::Instance().AddManager<LuaManager>("LuaManager");
    EXPECT_EQ(lua().CallFunction<int>("Network.Start", 1), 0);
    EXPECT_FALSE(lua().IsStarted());
    // Without a resource manager Init still starts the VM, with nothing registered.
    lua().Init();
    EXPECT_TRUE(log().contains(LogType::Error, "no ResourceManager"));
    // Main.lua is in a package on disk, but with no package registered the loader cannot find it.
    EXPECT_FALSE(lua().DoFile("Main.lua"));
}

}  // namespace
}  // namespace bv::fw::test
