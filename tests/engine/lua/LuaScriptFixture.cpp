/*
 * Builds the VM and the objects that use it, and takes them down in the opposite order. Live
 * engine objects are counted before anything is created and again after everything that may hold
 * one is released, so an object a test leaks fails that test.
 */
#include "tests/engine/lua/LuaScriptFixture.h"

#include "engine/core/Object.h"
#include "engine/lua/LuaRunner.h"
#include "tests/engine/lua/LuaTestBindings.h"

namespace bv::test {

void LuaScriptFixture::SetUp() {
    m_LiveBefore = Object::LiveCount();
    m_State = std::make_unique<LuaState>();
    m_Loader = std::make_shared<LuaScriptLoader>();
    m_Loader->addPackage("lua", std::make_shared<DirectoryScriptSource>(BV_LUA_TEST_SCRIPTS, true));
    m_State->setLoader(m_Loader, true);
    ASSERT_TRUE(LuaSetUpVm(*m_State));
    ASSERT_TRUE(m_State->bind(TestLuaBindings()));
    m_Tasks = std::make_unique<LuaTaskRunner>(*m_State);
    m_Driver = std::make_unique<LuaFrameDriver>(*m_State, m_Tasks.get());
}

void LuaScriptFixture::TearDown() {
    m_Driver.reset();
    m_Tasks.reset();
    // The callback and the spawned creatures are reached through functions of the test bindings,
    // not fixture members, so they would carry over into the next test if not emptied here.
    CreatureCallback().reset();
    m_State.reset();
    SpawnedCreatures().clear();
    EXPECT_EQ(Object::LiveCount(), m_LiveBefore) << "engine objects left alive";
}

void LuaScriptFixture::RunScript(const std::string& fileName) {
    std::string error;
    EXPECT_TRUE(m_State->doFile(fileName, &error)) << error;
}

std::string LuaScriptFixture::Run(const std::string& code) {
    std::string error;
    // The return value is not needed: `error` stays empty unless the chunk fails.
    m_State->doString(code, "=test", &error);
    return error;
}

}  // namespace bv::test
