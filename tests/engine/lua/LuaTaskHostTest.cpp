// Script frame tasks hosted on an engine frame task: stepped by the frame loop on the simulated
// clock, and stopped with their owner.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaRunner.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskHost.h"
#include "engine/lua/LuaTaskRunner.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {

namespace {

// An empty component, needed only because the tasks are hosted on a behaviour.
class Holder : public Behaviour {};

class LuaTaskHostTest : public EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        // Each frame counts as 0.1 s whatever the real time is, so a number of frames gives an
        // exact script time.
        o.simulatedFrameSeconds = 0.1;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        // The order matters: the runner is built on a VM that is already set up, and the script
        // below can start a task only once there is a runner to take it.
        ASSERT_TRUE(LuaSetUpVm(m_State));
        m_Runner = std::make_shared<LuaTaskRunner>(m_State);
        m_Owner = GameObject::Create("LuaHost");
        HostLuaTasks(m_Owner->AddComponent<Holder>(), m_Runner);
        // The task adds one entry after 0.25 s and then one per frame, so the length of steps
        // tells how far it has come.
        ASSERT_TRUE(m_State.doString("steps = {}\n"
                                     "FrameTask.Start(function()\n"
                                     "  FrameTask.WaitSeconds(0.25); steps[#steps + 1] = 'seconds'\n"
                                     "  while true do FrameTask.WaitNextFrame(); steps[#steps + 1] = 'frame' end\n"
                                     "end)",
                                     "=host"));
    }
    void TearDown() override {
        // The runner was built on this VM, so it is released before the VM closes, and the engine
        // goes last.
        m_Runner.reset();
        m_State.close();
        EngineTest::TearDown();
    }
    LuaState m_State;
    std::shared_ptr<LuaTaskRunner> m_Runner;
    GameObject* m_Owner = nullptr;
};

int count(LuaState& state) {
    // The length goes through the global n, since #steps is an expression and not a name that
    // pushGlobal could look up.
    state.doString("n = #steps", "=count");
    state.pushGlobal("n");
    int n = static_cast<int>(lua_tonumber(state.L(), -1));
    lua_pop(state.L(), 1);
    return n;
}

}  // namespace

TEST_F(LuaTaskHostTest, TheFrameLoopStepsTheScriptTasks) {
    engine().runFrames(2);  // 0.2 s
    EXPECT_EQ(count(m_State), 0);
    // The wait of 0.25 s is over at the first frame past it, the third.
    engine().runFrames(1);  // 0.3 s
    EXPECT_EQ(count(m_State), 1);
    engine().runFrames(3);
    // One entry for the seconds and one for each of the three later frames make 4.
    EXPECT_EQ(count(m_State), 4);
    EXPECT_EQ(m_Runner->taskCount(), 1u);
}

TEST_F(LuaTaskHostTest, ScriptTasksStopWithTheirOwner) {
    engine().runFrames(3);
    EXPECT_EQ(m_Runner->taskCount(), 1u);
    Object::DestroyImmediate(m_Owner);
    // The count must drop without another frame; the frames run afterwards only confirm that no
    // step follows.
    EXPECT_EQ(m_Runner->taskCount(), 0u);
    int before = count(m_State);
    engine().runFrames(3);
    EXPECT_EQ(count(m_State), before);
}

TEST_F(LuaTaskHostTest, ARunnerGoneFirstEndsTheHostQuietly) {
    // The host component is still on its owner but has no runner to step. The first entry would be
    // due in the third frame, so 0 shows that the script no longer runs.
    m_Runner.reset();
    engine().runFrames(3);
    EXPECT_EQ(count(m_State), 0);
}

}  // namespace bv::test

namespace bv::test {

// Thousands of script tasks ending in one frame, interleaved with ones that go on: the survivors
// keep resuming in start order and every ended one is gone.
TEST_F(LuaTaskHostTest, ManyTasksEndingInOneFrameLeaveTheOthersInOrder) {
    // Each pass of a Lua for loop has its own i, so every closure keeps its number. Three of four
    // tasks return after their first wait; the multiples of 4 go on.
    ASSERT_TRUE(m_State.doString("order = {}\n"
                                 "for i = 1, 20000 do\n"
                                 "  FrameTask.Start(function()\n"
                                 "    FrameTask.WaitNextFrame()\n"
                                 "    if i % 4 ~= 0 then return end\n"
                                 "    while true do order[#order + 1] = i; FrameTask.WaitNextFrame() end\n"
                                 "  end)\n"
                                 "end",
                                 "=many"));
    // The extra one is the task started in SetUp. It is still waiting for its 0.25 s during the
    // two frames run here.
    EXPECT_EQ(m_Runner->taskCount(), 20001u);
    engine().runFrames(1);  // 15,000 end
    EXPECT_EQ(m_Runner->taskCount(), 5001u);
    // The survivors already wrote their numbers in the frame that ended the others, so the table
    // is emptied to measure one frame alone.
    ASSERT_TRUE(m_State.doString("order = {}", "=reset"));
    engine().runFrames(1);
    // Entry k must be 4 * k: the first is 4, the last, k = 5000, is 20000. A removal that swapped
    // tasks around would break this.
    ASSERT_TRUE(m_State.doString("assert(#order == 5000, #order)\n"
                                 "for k = 1, #order do assert(order[k] == 4 * k, order[k]) end",
                                 "=check"));
    m_Runner->stopAll();
    EXPECT_EQ(m_Runner->taskCount(), 0u);
}

}  // namespace bv::test
