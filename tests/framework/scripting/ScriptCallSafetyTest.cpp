// The host's calls into scripts where they are hard: from coroutines and frame tasks (every call
// form and every object return on the calling thread's stack), scripts that close the VM or
// destroy its host during a call, and runaway recursion through the host.
#include <gtest/gtest.h>

#include "engine/lua/LuaClass.h"
#include "framework/scripting/ScriptUtil.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// The host's C++ call forms, reachable from a script so that they run on whatever thread calls.
struct HostProbe {
    // Goes through the typed function call, the creation of a Lua object, a call on its handle and
    // the static method call, then joins the results in one string. A script can so check them all
    // with one comparison. The text begins with "5," because Probe.Add gets 2 and 3, and it ends
    // with where, which tells the calling contexts apart.
    static std::string Call(const std::string& where) {
        LuaManager* lua = App::luaManager();
        int sum = lua->CallFunction<int>("Probe.Add", 2, 3);
        // The host refers to a Lua object by an integer handle, which the next call needs to find
        // it again.
        int handle = lua->InitializeLuaObject("Thing", 40);
        int got = lua->CallObjectFunction<int>(handle, "Get", 2);
        ScriptUtil::CallMethod("Probe", "Mark", where);
        std::string tag = lua->CallFunction<std::string>("Probe.Tag");
        return std::to_string(sum) + "," + std::to_string(got) + "," + tag + "," + where;
    }
};

const LuaBindingSet& probeBindings() {
    // Built once, on the first call, and kept for the rest of the process, so each test binds the
    // same set into its own VM.
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        s.addClass<HostProbe>("HostProbe").function<&HostProbe::Call>("Call", {"where"});
        return s;
    }();
    return set;
}

// SetUp only writes packages; Start brings up the VM. The gap between them lets a test replace the
// root package before anything reads it.
class ScriptCallSafetyTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        WriteTestScriptsPackage();
        auto bytes = BuildPackage(
            {{"Thing.prefab", "ObjectTemplate", R"({"type": "ObjectTemplate", "root": {"name": "Thing"}})"}});
        bv::test::WriteFile(m_Dir / "resourcesdynamic_config.unity3d", std::string(bytes.begin(), bytes.end()));
        // The file is written directly because its entry is a template and WriteScriptPackage
        // makes only text assets. The name must therefore be added by hand, before StartLua writes
        // the manifest from this list.
        m_Packages.push_back("resourcesdynamic_config.unity3d");
    }
    bool Start() {
        if (!StartLua()) return false;
        // The VM exists only after StartLua, and HostProbe must be bound before a script that uses
        // it runs.
        lua().lua()->bind(probeBindings());
        return true;
    }
};

TEST_F(ScriptCallSafetyTest, EveryCallFormAndObjectReturnWorksInFrameTasksAndCoroutines) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(Run("require 'Coroutines'"), "");
    // Gives the tasks and coroutines started by the script frames to finish in, since their
    // results are read right below.
    engine().runFrames(8);
    // A context that died on the way leaves its entry unset, which Global reports as "nil".
    for (const char* key : {"task", "resume", "wrap", "nested"})
        EXPECT_NE(Global(std::string("coroutineResults.") + key), "nil") << key;
    EXPECT_EQ(Global("coroutineResults.resume"), "100,200,300,done");
    EXPECT_EQ(Global("coroutineResults.wrap"), "wrapped done");
    EXPECT_FALSE(log().contains(LogType::Error, "went wrong")) << "a call form gave a wrong value";
}

// A script that closes the VM or destroys its host while it runs ends its call cleanly; the close
// waits until no script call is on the stack.
struct CloseCase {
    // Also the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* main;  // Main.lua
    bool managerGone;  // the LuaManager is gone afterwards
};

// The closing call sits in the main chunk, in Main, in Update, in a frame task and below nested
// host calls. Each script logs 'after close' right behind it, to prove that the running call was
// allowed to finish. The errors raised in LateUpdate or after a wait must not appear. Destroying
// only the LuaLooper leaves the manager in place, hence the one false.
const CloseCase kCloseCases[] = {
    {"RemoveManagerInTheMainChunk", "App.Instance:RemoveManager('LuaManager') Debugger.LogError('after close') function Main() end", true},
    {"RemoveManagerInMain", "function Main() App.Instance:RemoveManager('LuaManager') Debugger.LogError('after close') end", true},
    {"DestroyImmediateOfTheManagerInTheMainChunk", "Object.DestroyImmediate(App.LuaManager) Debugger.LogError('after close')", true},
    {"DestroyImmediateOfGlobalInMain",
     "function Main() Object.DestroyImmediate(GameObject.Find('Global')) Debugger.LogError('after close') end", true},
    {"DestroyImmediateOfTheManagerInUpdate", R"(
        function Main() end
        function Update() Object.DestroyImmediate(App.LuaManager) Debugger.LogError('after close') end)", true},
    {"DestroyImmediateOfGlobalInUpdate", R"(
        function Main() end
        function Update() Object.DestroyImmediate(GameObject.Find('Global')) Debugger.LogError('after close') end)", true},
    {"DestroyingTheFrameDriverInUpdate", R"(
        function Main() end
        function Update()
            Object.DestroyImmediate(App.LuaManager.gameObject:GetComponent('LuaLooper'))
            Debugger.LogError('after close')
        end
        function LateUpdate() error('LateUpdate after the driver went') end)", false},
    {"RemoveManagerInAFrameTask", R"(
        function Main()
            FrameTask.Start(function()
                FrameTask.WaitNextFrame()
                App.Instance:RemoveManager('LuaManager')
                Debugger.LogError('after close')
                FrameTask.WaitNextFrame()
                error('the task ran on after its VM closed')
            end)
            FrameTask.Start(function() FrameTask.WaitFrames(3) error('a task ran on after its VM closed') end)
        end)", true},
    {"RemoveManagerThroughTheHostCallForms", R"(
        function Main() App.LuaManager:CallFunction('Close') end
        function Close() Util.CallMethod('Closer', 'Go') end
        Closer = { Go = function() App.Instance:RemoveManager('LuaManager') Debugger.LogError('after close') end })", true},
};

class ScriptClosesTheVmTest : public ScriptCallSafetyTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ScriptClosesTheVmTest, TheCallEndsCleanlyAndTheProcessLives) {
    const CloseCase& c = GetParam();
    // Replaces the lua.unity3d that SetUp wrote, now with the Main script of this case. It has to
    // happen before Start.
    WriteTestScriptsPackage({{"Main.lua.bytes", c.main}});
    ASSERT_TRUE(Start());
    // The manager may already be gone when this returns. From here on lua() must not be used
    // without a check, as it dereferences App::luaManager().
    lua().StartMain();
    // Five frames cover the Update cases and go past the WaitFrames(3) of the second task, so a
    // task that outlived its VM would have logged its error by now.
    engine().runFrames(5);
    EXPECT_TRUE(log().contains(LogType::Error, "after close")) << "the script ran to the end of its call";
    EXPECT_EQ(App::luaManager() == nullptr, c.managerGone);
    EXPECT_FALSE(log().contains(LogType::Error, "ran on after")) << "tasks stop with their VM";
    EXPECT_FALSE(log().contains(LogType::Error, "LateUpdate after"));
    // Only the case that keeps its manager gets here; its VM must still accept code.
    if (App::luaManager()) {
        EXPECT_EQ(Run("ok = true"), "");
    }
}

// Shows the name of the case in the test report in place of its index.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptClosesTheVmTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Host -> script -> host recursion without end: a Lua error naming the limit, whichever form.
TEST_F(ScriptCallSafetyTest, RunawayRecursionThroughTheHostIsALuaErrorNamingTheLimit) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        const char* code;
    };
    // In each row a Lua function calls the host, which calls the same function again. The second
    // and third rows define CallHandleFunction and InitializeClassHandle themselves, so the
    // recursion needs no real object or class behind the handle 1 or the name 'x'.
    const Case cases[] = {
        {"CallFunction", "function R() return App.LuaManager:CallFunction('R') end R()"},
        {"CallObjectFunction", R"(
            function CallHandleFunction(h, name) return _G[name](h) end
            function R(h) return App.LuaManager:CallObjectFunction(h, 'R') end R(1))"},
        {"InitializeLuaObject", "function InitializeClassHandle(c) return App.LuaManager:InitializeLuaObject(c) end InitializeClassHandle('x')"},
        {"Util.CallMethod", "M = { R = function() Util.CallMethod('M', 'R') end } M.R()"},
    };
    // All rows share one VM. Each must unwind completely, or the depth it left behind would break
    // the small chunk after it and the rows that follow.
    for (const auto& c : cases) {
        std::string error = Run(c.code);
        EXPECT_NE(error.find(LuaDepthMessage()), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Run("ok = 1"), "") << c.name << ": the VM is still fine";
    }
    // Each runaway was reported once, not once per level.
    size_t reports = 0;
    // Each comparison adds 0 or 1, so this counts the log messages that contain the depth text.
    for (const auto& m : log().messages(LogType::Error)) reports += m.find(LuaDepthMessage()) != std::string::npos;
    EXPECT_EQ(reports, 0u) << "raised to the script, not logged on the way";
}

}  // namespace
}  // namespace bv::fw::test
