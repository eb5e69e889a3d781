// Script-facing behaviour of the binder, each file a group of cases in tests/engine/lua/scripts.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/lua/LuaStack.h"
#include "tests/engine/lua/LuaScriptFixture.h"
#include "tests/engine/lua/LuaTestBindings.h"

namespace bv::test {

using LuaScripts = LuaScriptFixture;

// Each of these cases only hands one script to the fixture, so the checks themselves live in the
// script named here; a new rule for the binder goes there and not into this list.
TEST_F(LuaScripts, OverloadsAreChosenByCountAndType) { RunScript("binder_overloads.lua"); }
TEST_F(LuaScripts, PropertiesGetSetAndRefuse) { RunScript("binder_properties.lua"); }
TEST_F(LuaScripts, DerivedObjectsAnswerBaseMembers) { RunScript("binder_inheritance.lua"); }
TEST_F(LuaScripts, MethodOnlyClassesCheckTheSame) { RunScript("binder_methods_only.lua"); }
TEST_F(LuaScripts, EnumsListValidNames) { RunScript("binder_enums.lua"); }
TEST_F(LuaScripts, MisuseIsAClearLuaError) { RunScript("binder_misuse.lua"); }
TEST_F(LuaScripts, DestroyedObjectsReadAsNull) { RunScript("objects_weak.lua"); }
TEST_F(LuaScripts, OneUserdataPerObject) { RunScript("objects_identity.lua"); }
TEST_F(LuaScripts, ValueTypeOperatorsAndMethods) { RunScript("values_math.lua"); }
TEST_F(LuaScripts, ByteArraysKeepZeros) { RunScript("bytearray.lua"); }
TEST_F(LuaScripts, FinalizersAndMovedMetatablesAreLuaErrors) { RunScript("binder_abuse.lua"); }

// Identity across pushes from C++: the same object pushed twice is the same userdata, also after
// a collection dropped every Lua reference to the first one.
TEST_F(LuaScripts, ObjectIdentityAcrossPushes) {
    // All pushes must go to the fixture's one VM, because userdata identity can only be compared
    // inside a single Lua state.
    lua_State* L = m_State->L();
    // The creature is a C++ local, so the script side works on an object whose storage belongs to
    // this function.
    Creature c("Ivy");
    LuaStack<Creature*>::push(L, &c);
    LuaStack<Creature*>::push(L, &c);
    // lua_rawequal skips __eq, so two separate userdata wrapping the same pointer would fail here
    // even if a metamethod called them equal.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // With both stack slots popped nothing in this test keeps the userdata alive, so the
    // collection may free it. The next push must then yield a working userdata and not a leftover
    // of the collected one.
    lua_pop(L, 2);
    m_State->collectGarbage();
    LuaStack<Creature*>::push(L, &c);
    lua_setglobal(L, "ivy");
    EXPECT_EQ(Run("assert(ivy.name == 'Ivy' and ivy:IsNull() == false)"), "");
    // The global still holds the userdata at this point, so the destruction has to be visible
    // through a reference Lua already owns: IsNull was false above and must now be true.
    Object::DestroyImmediate(&c);
    EXPECT_EQ(Run("assert(ivy:IsNull())"), "");
}

TEST_F(LuaScripts, FrameTasksWaitOnTheSimulatedClock) {
    auto op = std::make_shared<TestOperation>();
    // The test keeps its own share in op, so it can complete the operation from C++ while scripts
    // hold the same object.
    LuaStack<std::shared_ptr<AsyncOperation>>::push(m_State->L(), op);
    lua_setglobal(m_State->L(), "Operation");
    // Capturing begins before the script runs, so a task that fails in its very first step, before
    // any update, is caught as well.
    auto capture = LogCapture::Start();
    RunScript("frame_tasks.lua");
    // Each call copies the script's log table into a new vector, so a saved result such as now is
    // a snapshot and must be fetched again after an update. GetLog is defined only on the next
    // line; the lambda must not be called before that.
    auto log = [&] { return m_State->callResult<std::vector<std::string>>("GetLog"); };
    ASSERT_EQ(Run("function GetLog() return log end"), "");
    EXPECT_EQ(log(), (std::vector<std::string>{"A start"}));
    // A wait of 0.25 s ends on the first update at or past that time: 0.1 and 0.2 are too early,
    // 0.3 is the one that resumes A.
    m_Driver->update(0.1f, 0.1f);  // t = 0.1
    m_Driver->update(0.1f, 0.1f);  // t = 0.2
    EXPECT_EQ(log(), (std::vector<std::string>{"A start"}));
    EXPECT_TRUE(capture->contains(LogType::Error, "task failed on purpose"));
    EXPECT_TRUE(capture->contains(LogType::Error, "frame_tasks.lua"));  // the traceback
    m_Driver->update(0.1f, 0.1f);  // t = 0.3
    EXPECT_EQ(log().back(), "A after 0.25s");
    // The flag is written from Lua and read back from C++ below. ClassName gives AsyncOperation
    // although the object is a TestOperation, since it was pushed through a pointer to the base.
    EXPECT_EQ(Run("assert(Operation.isDone == false and Operation.progress == 0)\n"
                  "Operation.allowSceneActivation = false\n"
                  "assert(Binding.ClassName(Operation) == 'AsyncOperation')"),
              "");
    EXPECT_FALSE(op->allowSceneActivation);
    // isDone turns true at once, with no update in between; what the waiting task logs is checked
    // after the next update.
    op->finish();
    EXPECT_EQ(Run("assert(Operation.isDone)"), "");
    ASSERT_EQ(Run("flag = true"), "");
    m_Driver->update(0.1f, 0.1f);  // t = 0.4: frame 1 of 2; the operation and flag are seen
    auto now = log();
    EXPECT_EQ(std::count(now.begin(), now.end(), "operation done"), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), "flag seen"), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), "real 0.35s"), 1);
    EXPECT_EQ(std::count(now.begin(), now.end(), "A after 2 frames"), 0);
    // A resumed at 0.3 and then asked for two frames: 0.4 was the first, this is the second.
    m_Driver->update(0.1f, 0.1f);
    EXPECT_EQ(log().back(), "A after 2 frames");
    now = log();
    EXPECT_EQ(std::count(now.begin(), now.end(), "must not run"), 0);
    // Finished and failed tasks alike must be gone, or the runner would go on counting them.
    EXPECT_EQ(m_Tasks->taskCount(), 0u);
    capture->stop();
}

TEST_F(LuaScripts, ScaledAndRealTimeAreSeparate) {
    ASSERT_EQ(Run("done = {}\n"
                  "FrameTask.Start(function() FrameTask.WaitSeconds(1) done.scaled = true end)\n"
                  "FrameTask.Start(function() FrameTask.WaitRealSeconds(1) done.real = true end)"),
              "");
    // The first argument is the scaled step and the second the real one. Five updates give 5 *
    // 0.25 = 1.25 real seconds, past the wait of 1, while scaled time stays at 0.
    for (int i = 0; i < 5; ++i) m_Driver->update(0.0f, 0.25f);  // paused game: time scale 0
    EXPECT_EQ(Run("assert(done.real and not done.scaled)"), "");
    // The task left over is the one waiting on scaled time.
    EXPECT_EQ(m_Tasks->taskCount(), 1u);
}

TEST_F(LuaScripts, WaitsOutsideATaskAreErrors) {
    EXPECT_NE(Run("FrameTask.WaitSeconds(1)").find("FrameTask.WaitSeconds: not inside a frame task"), std::string::npos);
    EXPECT_NE(Run("FrameTask.Start(42)").find("expected function, got number 42"), std::string::npos);
    // From here the bad calls happen inside a task. Such an error ends up in the log and does not
    // reach the caller of FrameTask.Start, so Run gives an empty string and the capture holds the
    // message.
    auto capture = LogCapture::Start();
    ASSERT_EQ(Run("FrameTask.Start(function() FrameTask.WaitFrames(0) end)"), "");
    EXPECT_TRUE(capture->contains(LogType::Error, "expected integer >= 1, got number 0"));
    ASSERT_EQ(Run("FrameTask.Start(function() FrameTask.WaitFor('soon') end)"), "");
    EXPECT_TRUE(capture->contains(LogType::Error, "expected AsyncOperation, got string"));
    capture->stop();
}

// Resumes nest on the C stack like calls; past the limit each way is a Lua error, not an overflow.
TEST_F(LuaScripts, RunawayNestingOfTasksAndCoroutinesIsALuaError) {
    const std::string limit = LuaDepthMessage();
    ASSERT_NE(limit.find(std::to_string(LuaVmLife::kMaxCallDepth)), std::string::npos) << "the message names the limit";
    auto capture = LogCapture::Start();
    // A started task runs at once up to its first wait, so every level here sits on top of the one
    // before. The refused start fails only the innermost task, which is logged, and the outer ones
    // return normally; hence Run reports no error. The bound of 100000 ends the recursion even if
    // no limit applied.
    ASSERT_EQ(Run(R"(
        depth = 0
        local function nest(n)
            depth = math.max(depth, n)
            if n < 100000 then FrameTask.Start(nest, n + 1) end
        end
        FrameTask.Start(nest, 1)
    )"), "");
    EXPECT_TRUE(capture->contains(LogType::Error, "FrameTask.Start: " + limit));
    EXPECT_EQ(Run("assert(depth < 300, depth)"), "");
    capture->stop();
    struct Case {
        const char* name;
        const char* code;
    };
    // coroutine.resume returns its error, so each level raises it again, with level 0 to add no
    // position; otherwise the failure would stop at the innermost coroutine and Run would see
    // nothing. coroutine.wrap raises by itself.
    const Case cases[] = {
        {"coroutine.resume", R"(
            local function nest(n)
                local ok, err = coroutine.resume(coroutine.create(nest), n + 1)
                if not ok then error(err, 0) end
            end
            nest(1))"},
        {"coroutine.wrap", "local function nest(n) coroutine.wrap(nest)(n + 1) end nest(1)"},
    };
    for (const auto& c : cases) {
        std::string error = Run(c.code);
        EXPECT_NE(error.find(limit), std::string::npos) << c.name << ": " << error;
    }
    // A C++ delegate logs the refused call and gives its default, as for any failed call.
    capture = LogCapture::Start();
    // The result counts the levels that ran: the refused call gives 0, the innermost callback
    // returns 0 + 1, the next 1 + 1, and so on outwards.
    EXPECT_EQ(Run(R"(
        Creature.SetCallback(function(x) return Creature.Fire(x + 1, "") + 1 end)
        local levels = Creature.Fire(1, "")
        assert(levels > 100 and levels < 200, levels))"), "");
    EXPECT_TRUE(capture->contains(LogType::Error, "Lua delegate error: " + limit));
    capture->stop();
    // The stored delegate is a static that outlives this test's VM, so it is emptied here for the
    // tests that follow.
    CreatureCallback().reset();
    // A depth count left raised by the refused calls would make even this single resume fail.
    EXPECT_EQ(Run("assert(coroutine.resume(coroutine.create(function() end)))"), "") << "the VM is still fine";
}

// The standard library's resume rules hold for the replaced coroutine.resume and wrap.
TEST_F(LuaScripts, CoroutinesResumeAsTheStandardLibraryDoes) {
    RunScript("coroutines.lua");
}

TEST_F(LuaScripts, TasksDieWithTheirRunner) {
    // The loop has no end of its own, so only the loss of the runner can stop this task. The
    // global t keeps it reachable for the questions below.
    ASSERT_EQ(Run("t = FrameTask.Start(function() while true do FrameTask.WaitNextFrame() end end)"), "");
    m_Driver->update(0.1f, 0.1f);
    EXPECT_EQ(m_Tasks->taskCount(), 1u);
    EXPECT_EQ(Run("assert(FrameTask.IsRunning(t))"), "");
    // The VM stays open while driver and runner go, so the FrameTask functions outlive their host.
    // Start must then raise a plain error, and IsRunning must answer false for the old task
    // without raising.
    m_Driver.reset();
    m_Tasks.reset();
    EXPECT_NE(Run("FrameTask.Start(function() end)").find("no frame-task host"), std::string::npos);
    EXPECT_EQ(Run("assert(not FrameTask.IsRunning(t))"), "");
}

}  // namespace bv::test
