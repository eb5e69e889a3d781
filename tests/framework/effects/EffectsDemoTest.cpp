// The sample game's effects (game/Lua/Common/EffectsDemo.lua with the game's own packs,
// templates, materials and sounds) played between two heroes as the battle scene would.
#include "engine/particles/LineRenderer.h"
#include "framework/effects/CameraPostEffectController.h"
#include "framework/effects/CameraPostEffectRenderer.h"
#include "tests/framework/effects/EffectsFixture.h"

namespace bv::fw::test {
namespace {

// Packs the sample game's own prefabs, materials, packs, sounds and demo script, runs that script
// between two heroes and watches the outcome from C++. The overrides feed the base SetUp, which
// writes what they supply into packages before it starts Lua. The test body then samples the
// effects frame by frame while they play, and afterwards checks the script's log, the pools and
// the bloom camera.
class EffectsDemoTest : public EffectsTest {
protected:
    std::vector<PackageSource> Templates() override {
        // Materials go into the same package as the prefabs; GameFiles skips files with other
        // extensions.
        return GameFiles("ResourcesDynamic/ArtRes/Effects", {{".prefab", "ObjectTemplate"}, {".mat", "Material"}});
    }
    std::vector<PackageSource> PackSources() override {
        return GameFiles("ResourcesDynamic/ArtRes/EffectsConfig/EffectPacks", {{".asset", "EffectPack"}});
    }
    std::vector<PackageSource> Sounds() override { return GameFiles("ResourcesDynamic/ArtRes/Sounds", {{".wav", "AudioClip"}}); }
    void WriteScripts() override {
        // Replaces the fixture's scripts, so the demo is the one script packed; the test loads it
        // as Common/EffectsDemo.
        WriteScriptPackage("lua_common.unity3d",
                           {{"EffectsDemo.lua.bytes", bv::test::ReadFile(bv::test::SourceDir() / "game/Lua/Common/EffectsDemo.lua")}});
    }
    GameObject* Hero(const std::string& name, Vector3 at) {
        GameObject* h = GameObject::Create(name);
        h->transform()->setPosition(at);
        GameObject::Create("Body", h->transform())->transform()->setLocalPosition({0, 1, 0});
        return h;
    }
    std::string Lines() {
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function returning a string.
        EXPECT_EQ(Run("lines = table.concat(logged, '\\n')"), "");
        return Global("lines");
    }
};

TEST_F(EffectsDemoTest, TheBattlesHitPackAndLightningPlayBetweenTwoHeroesAndGiveEverythingBack) {
    GameObject* a = Hero("HeroA", {-2, 0, 0});
    GameObject* b = Hero("HeroB", {2, 0, 0});
    // Set before the script runs, so the mask comparison at the end is made against a single-layer
    // mask.
    Camera::main()->setCullingMask(1 << 9);  // the battle camera sees its arena layer only
    // logged and demo are Lua globals because Lines() reads the log from a separate chunk. The
    // callback formats its arguments at once, so the log holds finished lines.
    ASSERT_EQ(Run("logged = {} demo = require('Common/EffectsDemo')\n"
                  "demo.Battle(GameObject.Find('HeroA'), GameObject.Find('HeroB'),"
                  " function(fmt, ...) logged[#logged + 1] = string.format(fmt, ...) end, Camera.main)"),
              "");
    // Peaks over 50 frames of 0.05 s, 2.5 s in all: a bolt, a burst or a shake seen midway may be
    // gone when the loop ends.
    int maxBolt = 0, maxSparks = 0;
    bool sounded = false;
    float farthest = 0;
    for (int frame = 0; frame < 50; ++frame) {
        engine().step();
        for (const auto& r : *pools().Instances("Lightning"))
            if (r.gameObject && r.gameObject->activeInHierarchy())
                maxBolt = std::max(maxBolt, r.gameObject->GetComponent<LineRenderer>()->positionCount());
        // Instances can answer null for a pool, so the list is tested before the walk.
        if (const auto* sparks = pools().Instances("HitSpark"))
            for (const auto& r : *sparks)
                if (r.gameObject && r.gameObject->activeInHierarchy()) {
                    EXPECT_EQ(r.gameObject->parent()->name(), "Body") << "on the target's bone";
                    maxSparks = std::max(maxSparks, r.gameObject->GetComponent<ParticleSystem>()->particleCount());
                }
        sounded = sounded || App::soundManager()->PackPlaying("hit.wav") > 0;
        farthest = std::max(farthest, std::fabs(b->transform()->position().x - 2));
    }
    // Two points would make a straight line, so a jagged one needs at least three.
    EXPECT_GT(maxBolt, 2) << "a jagged line between the heroes";
    EXPECT_EQ(maxSparks, 24) << "the burst on the bone";
    EXPECT_TRUE(sounded);
    EXPECT_GT(farthest, 0.05f) << "the target shook";
    EXPECT_NEAR(b->transform()->position().x, 2, 1e-4f) << "and came back to rest";
    // 110 frames are 5.5 s, half a second more than the delay.
    engine().runFrames(110);  // the fading hit pack's objects come back 5 s after its stop
    EXPECT_EQ(Lines(),
              "effects: bloom over Main Camera\n"
              "effects: lightning from HeroA to HeroB\n"
              "effects: hit pack started on HeroB (2 objects)\n"
              "effects: hit pack done on HeroB\n"
              "effects: lightning done");
    // No active instance and one sleeping: the object was returned to its pool and not destroyed.
    for (const char* pool : {"Lightning", "HitSpark", "HitRing"}) EXPECT_EQ(PoolCounts(pool), std::make_pair(0, 1)) << pool;
    // The message after << is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log().messages(LogType::Error).empty()) << log().messages(LogType::Error).front();
    GameObject* rig = GameObject::Find("BloomRig");
    ASSERT_TRUE(rig);
    auto* bloom = rig->transform()->Find("BloomCamera")->gameObject()->GetComponent<CameraPostEffectRenderer>();
    ASSERT_TRUE(bloom);
    EXPECT_TRUE(bloom->applyBloom);
    EXPECT_EQ(bloom->mRenderTexture, rig->GetComponent<CameraPostEffectController>()->mRenderTexture);
    EXPECT_TRUE(bloom->mRenderTexture) << "the rig's camera draws through the controller's texture";
    EXPECT_EQ(bloom->mCamera->depth(), Camera::main()->depth() + 1);
    EXPECT_EQ(bloom->mCamera->cullingMask(), Camera::main()->cullingMask()) << "it redraws the scene camera's picture";
    (void)a;
}

}  // namespace
}  // namespace bv::fw::test
