#pragma once
// A fresh VM per test, set up like the game's (native libraries, engine and test bindings, the
// start-up script), with tests/engine/lua/scripts registered as the root script package "lua".
// At the end it checks that no engine object made during the test is left alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/lua/LuaFrameDriver.h"
#include "engine/lua/LuaScriptLoader.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskRunner.h"

namespace bv::test {

class LuaScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a script of the scripts folder; a Lua error fails the test with its traceback.
    void RunScript(const std::string& fileName);
    // Runs a chunk; returns the error text ("" on success).
    std::string Run(const std::string& code);

    std::unique_ptr<LuaState> m_State;
    std::shared_ptr<LuaScriptLoader> m_Loader;
    std::unique_ptr<LuaTaskRunner> m_Tasks;
    std::unique_ptr<LuaFrameDriver> m_Driver;
    size_t m_LiveBefore = 0;
};

}  // namespace bv::test
