// Particle systems and line renderers driven from a script: the calls an effect script makes.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Shared start for both tests: a running Lua host and one active object "fx" that carries a
// particle system, its renderer and a line renderer. Scripts find it by name, while the C++ side
// checks the same components through m_System.
class ParticleExportsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        ASSERT_TRUE(StartLua());
        auto* go = GameObject::Create("fx");
        // Inactive while the components go on, so playOnAwake is already false when the last line
        // of SetUp activates the object. The first script asserts isStopped and would fail if the
        // system had started by itself.
        go->SetActive(false);
        m_System = go->AddComponent<ParticleSystem>();
        m_System->main.playOnAwake = false;
        m_System->shape.enabled = false;
        go->AddComponent<ParticleSystemRenderer>();
        go->AddComponent<LineRenderer>();
        go->SetActive(true);
    }
    ParticleSystem* m_System = nullptr;
};

TEST_F(ParticleExportsTest, AScriptSetsPlaysAndStopsAParticleSystem) {
    ASSERT_EQ(Run(R"(
        ps = GameObject.Find("fx"):GetComponent("ParticleSystem")
        assert(ps.isStopped)
        ps.duration = 1
        ps.loop = false
        ps.startLifetime = 3
        ps.emissionRate = 20
        ps.startColor = Color(1, 0, 0, 1)
        ps.simulationSpace = ParticleSystemSimulationSpace.World
        ps:Play()
        assert(ps.isPlaying and ps:IsAlive())
    )"), "");
    // 20 particles a second for 0.5 s gives 10. The lifetime of 3 s and the duration of 1 s are
    // both longer than the run, so no particle has died and emission has not ended.
    engine().runFrames(15);  // half a second
    EXPECT_EQ(m_System->particleCount(), 10);
    EXPECT_EQ(m_System->main.simulationSpace, ParticleSystemSimulationSpace::World);
    // Uses the global ps left by the first chunk. The count is stored before the clear, and
    // Simulate then advances the emptied system by 0.5 s and leaves it paused.
    ASSERT_EQ(Run(R"(
        count = ps.particleCount
        ps:Stop(true, ParticleSystemStopBehavior.StopEmittingAndClear)
        assert(ps.particleCount == 0 and not ps:IsAlive())
        ps:Simulate(0.5)
        paused = ps.isPaused
        r = GameObject.Find("fx"):GetComponent("ParticleSystemRenderer")
        r.sortingOrder = 12
        r.sortMode = ParticleSystemSortMode.Distance
    )"), "");
    EXPECT_EQ(Global("count"), "10");
    EXPECT_EQ(Global("paused"), "true");
    // These 10 come from Simulate alone, again 20 x 0.5, since the script saw a count of 0 just
    // before it.
    EXPECT_EQ(m_System->particleCount(), 10);
    auto* r = m_System->GetComponent<ParticleSystemRenderer>();
    EXPECT_EQ(r->sortingOrder(), 12);
    EXPECT_EQ(r->sortMode(), ParticleSystemSortMode::Distance);
}

TEST_F(ParticleExportsTest, AScriptDrawsALineAndMisuseIsALuaError) {
    ASSERT_EQ(Run(R"(
        line = GameObject.Find("fx"):GetComponent("LineRenderer")
        line.positionCount = 2
        line:SetPosition(0, Vector3(0, 0, 0))
        line:SetPosition(1, Vector3(3, 1, 0))
        line.startWidth = 0.5
        line.endWidth = 0.25
        line.textureMode = LineTextureMode.Tile
        x = line:GetPosition(1).x
    )"), "");
    // Point indices start at 0, so GetPosition(1) is the second point, (3, 1, 0). Global returns
    // text, hence the comparison with "3".
    EXPECT_EQ(Global("x"), "3");
    auto* line = m_System->GetComponent<LineRenderer>();
    EXPECT_FLOAT_EQ(line->endWidth(), 0.25f);
    EXPECT_EQ(line->textureMode(), LineTextureMode::Tile);
    // Run returns an empty string on success, so a non-empty result means that the wrong argument
    // raised a Lua error.
    EXPECT_NE(Run("line:SetPosition('a', Vector3(0, 0, 0))"), "");
    // The assignment to ps runs before Simulate fails, so the global stays set for the next line.
    EXPECT_NE(Run("ps = GameObject.Find('fx'):GetComponent('ParticleSystem'); ps:Simulate('soon')"), "");
    EXPECT_NE(Run("ps.simulationSpace = 'Screen'"), "");
}

}  // namespace
}  // namespace bv::fw::test
