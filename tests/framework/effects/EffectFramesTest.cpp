// What players see of the sample's battle effects: headless 256 x 256 frames of the hit pack and
// the lightning under the bloom camera at fixed times (fixed seeds, the simulated clock), compared with golden PNGs.
#include "engine/render/Camera.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/RenderPipeline.h"
#include "tests/engine/render/gles/GoldenImage.h"
#include "tests/framework/effects/EffectsFixture.h"

namespace bv::fw::test {
namespace {

// Puts the game's own prefabs, packs and demo script into the fixture's packages, so a golden
// changes when that content changes as well as when the renderer does.
class EffectFramesTest : public EffectsTest {
protected:
    EngineOptions options() override {
        EngineOptions o = EffectsTest::options();
        o.screenWidth = 256;
        o.screenHeight = 256;
        return o;
    }
    std::vector<PackageSource> Templates() override {
        return GameFiles("ResourcesDynamic/ArtRes/Effects",
                         {{".prefab", "ObjectTemplate"}, {".mat", "Material"}, {".png", "Texture2D"}});
    }
    std::vector<PackageSource> PackSources() override {
        return GameFiles("ResourcesDynamic/ArtRes/EffectsConfig/EffectPacks", {{".asset", "EffectPack"}});
    }
    // The compared result is pictures, so no sound packages are built.
    std::vector<PackageSource> Sounds() override { return {}; }
    void WriteScripts() override {
        WriteScriptPackage("lua_common.unity3d",
                           {{"EffectsDemo.lua.bytes", bv::test::ReadFile(bv::test::SourceDir() / "game/Lua/Common/EffectsDemo.lua")}});
    }
    void SetUp() override {
        EffectsTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked here before the engine is touched.
        if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
        if (!GraphicsDevice::IsAvailable()) GTEST_SKIP() << "no OpenGL ES device";
        std::string error;
        m_Pipeline = RenderPipeline::Enable(&error);
        ASSERT_TRUE(m_Pipeline) << error;
        Camera* cam = Camera::main();
        ASSERT_TRUE(cam);
        cam->transform()->setPosition({0, 1, -6});
        cam->setClearFlags(CameraClearFlags::SolidColor);
        cam->setBackgroundColor({0.05f, 0.05f, 0.1f, 1});
        // The script looks the two up by these names. They stand at x -2 and 2, both with a Body
        // child one unit up.
        for (auto [name, x] : {std::pair{"HeroA", -2.0f}, std::pair{"HeroB", 2.0f}}) {
            GameObject* h = GameObject::Create(name);
            h->transform()->setPosition({x, 0, 0});
            GameObject::Create("Body", h->transform())->transform()->setLocalPosition({0, 1, 0});
        }
    }
    RenderPipeline* m_Pipeline = nullptr;
};

TEST_F(EffectFramesTest, TheBattlesHitAndLightningAtFixedTimes) {
    ASSERT_EQ(Run("demo = require('Common/EffectsDemo')\n"
                  "demo.Battle(GameObject.Find('HeroA'), GameObject.Find('HeroB'), function() end, Camera.main)"),
              "");
    struct Shot {
        int frame;
        const char* golden;
    };
    // Steps taken since the battle began, carried from one shot to the next. At 0.05 s a step the
    // first shot is step 4, or 0.2 s; the second needs six more steps, not ten, to reach step 10
    // at 0.5 s.
    int at = 0;
    for (Shot s : {Shot{4, "effects_battle_0_2s"}, Shot{10, "effects_battle_0_5s"}}) {
        for (; at < s.frame - 1; ++at) engine().step();
        engine().step();
        ++at;
        auto frame = m_Pipeline->CaptureScreen();
        ASSERT_TRUE(frame);
        // A mismatch does not end the test, so the later shot is still compared.
        EXPECT_TRUE(bv::test::MatchesGolden(*frame, s.golden, 3)) << s.golden;
    }
}

}  // namespace
}  // namespace bv::fw::test
