// The per-frame driver: Update, LateUpdate and FixedUpdate reach the scripts when defined.
#include "engine/core/Log.h"
#include "tests/engine/lua/LuaScriptFixture.h"

namespace bv::test {

using LuaFrameDriverTest = LuaScriptFixture;

// Scripts take part by defining globals. The calls are recorded in a table, so the test sees which
// functions ran, in what order and with which arguments.
TEST_F(LuaFrameDriverTest, CallsTheScriptGlobalsWithTheFrameTimes) {
    m_Driver->update(0.1f, 0.2f);  // nothing defined yet: nothing happens
    m_Driver->lateUpdate();
    m_Driver->fixedUpdate(0.02f);
    EXPECT_EQ(m_Driver->errorCount(), 0);
    ASSERT_EQ(Run("calls = {}\n"
                  "function Update(dt, udt) calls[#calls + 1] = string.format('U %.2f %.2f', dt, udt) end\n"
                  "function LateUpdate(...) calls[#calls + 1] = 'L' .. select('#', ...) end\n"
                  "function FixedUpdate(fdt) calls[#calls + 1] = string.format('F %.2f', fdt) end"),
              "");
    // The fixed step comes first here, and the record must show the same order: F, U, L. "L0"
    // means that LateUpdate received no arguments.
    m_Driver->fixedUpdate(0.02f);
    m_Driver->update(0.1f, 0.2f);
    m_Driver->lateUpdate();
    ASSERT_EQ(Run("function GetCalls() return calls end"), "");
    EXPECT_EQ(m_State->callResult<std::vector<std::string>>("GetCalls"),
              (std::vector<std::string>{"F 0.02", "U 0.10 0.20", "L0"}));
    // Replaced and removed functions are picked up on the next frame.
    ASSERT_EQ(Run("function Update() calls[#calls + 1] = 'U2' end; LateUpdate = nil"), "");
    m_Driver->update(0.1f, 0.1f);
    m_Driver->lateUpdate();
    // If the removed LateUpdate were still called, "L0" would be the last record instead of "U2".
    EXPECT_EQ(m_State->callResult<std::vector<std::string>>("GetCalls").back(), "U2");
    // Every call has to leave the Lua stack as it found it, or it would grow with each frame.
    EXPECT_EQ(lua_gettop(m_State->L()), 0);
}

// Update counts before it raises its error in the second of three frames. Ending with n and late
// both at 3 shows that LateUpdate still ran in that frame and Update ran again in the next.
TEST_F(LuaFrameDriverTest, ScriptErrorsAreLoggedAndTheFrameGoesOn) {
    ASSERT_EQ(Run("n = 0\nfunction Update() n = n + 1; if n == 2 then error('frame two') end end\n"
                  "function LateUpdate() late = (late or 0) + 1 end"),
              "");
    auto capture = LogCapture::Start();
    for (int i = 0; i < 3; ++i) {
        m_Driver->update(0.1f, 0.1f);
        m_Driver->lateUpdate();
    }
    capture->stop();
    EXPECT_EQ(m_Driver->errorCount(), 1);
    EXPECT_TRUE(capture->contains(LogType::Error, "frame two"));
    EXPECT_TRUE(capture->contains(LogType::Error, "stack traceback"));
    EXPECT_EQ(Run("assert(n == 3 and late == 3)"), "");
}

TEST_F(LuaFrameDriverTest, DoesNothingOnceTheVmClosed) {
    ASSERT_EQ(Run("function Update() end"), "");
    m_Driver = std::make_unique<LuaFrameDriver>(*m_State);  // without tasks: may outlive the state
    // The runner was built on the state, so it goes first. The driver is then called with its
    // state already destroyed and must neither run anything nor count an error.
    m_Tasks.reset();
    m_State.reset();
    m_Driver->update(0.1f, 0.1f);
    m_Driver->lateUpdate();
    m_Driver->fixedUpdate(0.1f);
    EXPECT_EQ(m_Driver->errorCount(), 0);
}

}  // namespace bv::test
