// The sample game's effect prefabs read with the game's particle types and played on the
// simulated clock: they load, play and end as the battle expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleComponentTypes.h"
#include "engine/particles/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

class GameEffectPrefabs : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCoreComponentTypes(m_Registry);
        RegisterParticleComponents(m_Registry);
    }
    GameObject* Instantiate(const std::string& file) {
        const char* root = std::getenv("BV_SOURCE_DIR");
        std::filesystem::path path = std::filesystem::path(root ? root : ".") / "game/ResourcesDynamic/ArtRes/Effects/Particles" / file;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // Materials are not loaded here: the renderers draw without one, which is all this needs.
        auto tpl = ObjectTemplate::FromJson(file, text.str(), m_Registry, nullptr);
        return tpl->Instantiate(nullptr);
    }
    ComponentRegistry m_Registry;
};

TEST_F(GameEffectPrefabs, HitSparksBurstThenEndWithinASecond) {
    GameObject* go = Instantiate("HitSparks.prefab");
    auto* sparks = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(sparks && sparks->isPlaying());
    engine().runFrames(4);  // past the second burst at 0.1 s
    EXPECT_GE(sparks->particleCount(), 24 + 8);
    EXPECT_EQ(go->GetComponentsInChildren<ParticleSystem>().size(), 2u);
    engine().runFrames(30);
    EXPECT_FALSE(sparks->IsAlive(true));
}

TEST_F(GameEffectPrefabs, HealAuraLoopsUntilStoppedThenFades) {
    GameObject* go = Instantiate("HealAura.prefab");
    auto* aura = go->GetComponent<ParticleSystem>();
    engine().runFrames(120);  // four seconds, two cycles
    EXPECT_TRUE(aura->isEmitting());
    EXPECT_GT(aura->particleCount(), 20);
    aura->Stop();
    EXPECT_TRUE(aura->IsAlive());
    engine().runFrames(45);
    EXPECT_FALSE(aura->IsAlive());
}

TEST_F(GameEffectPrefabs, BeamLineTakesItsEndPoints) {
    auto* line = Instantiate("BeamLine.prefab")->GetComponent<LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->widthCurve().Evaluate(0.5f), 0.2f);
}

}  // namespace
}  // namespace bv::test
