// The sample game's shared outline and glow materials (game/ResourcesDynamic/ArtRes/Materials/UI),
// read as packages read them, drive the image effects to the same picture as materials made in code.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/ui/Image.h"
#include "framework/effects/graphics/ImageOuterGlowShader.h"
#include "framework/effects/graphics/ImageOutlineShader.h"
#include "tests/engine/render/gles/GoldenImage.h"
#include "tests/engine/render/gles/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

std::shared_ptr<Material> SampleMaterial(const std::string& file) {
    const auto path = test::SourceDir() / "game/ResourcesDynamic/ArtRes/Materials/UI" / file;
    return Material::FromJson(file, test::ReadFile(path));
}

class SampleMaterials : public test::RenderTest {
protected:
    void TearDown() override {
        ImageOutlineShader::_defaultMaterial.reset();
        ImageOuterGlowShader::_defaultMaterial.reset();
        RenderTest::TearDown();
    }
};

TEST_F(SampleMaterials, NameTheShippedShadersAndTheirProperties) {
    auto outline = SampleMaterial("Outline.mat");
    EXPECT_EQ(outline->shaderName(), "UI/Outline");
    for (const char* p : {"_LightColor", "_ShineWidth", "_Rect"}) EXPECT_TRUE(outline->HasProperty(p)) << p;
    auto glow = SampleMaterial("OuterGlow.mat");
    EXPECT_EQ(glow->shaderName(), "UI/OuterGlow");
    for (const char* p : {"_Color", "_Factor", "_SampleRange", "_Rect"}) EXPECT_TRUE(glow->HasProperty(p)) << p;
}

TEST_F(SampleMaterials, OutlineAndGlowImagesLookAsWithMaterialsMadeInCode) {
    ImageOutlineShader::_defaultMaterial = SampleMaterial("Outline.mat");
    ImageOuterGlowShader::_defaultMaterial = SampleMaterial("OuterGlow.mat");
    // The scene of MaterialEffectFrames.OutlineAndGlowImages: the effects write every property
    // they use, so the picture is the same golden.
    auto tex = Texture2D::Create(64, 64, TextureFormat::RGBA32, false, "disc");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            bool in = dx * dx + dy * dy < 20.0f * 20.0f;
            tex->SetPixel(x, y, in ? Color32{240, 200, 60, 255} : Color32{0, 0, 0, 0});
        }
    auto sprite = WholeSprite(tex);
    Canvas* canvas = OverlayCanvas();
    auto* a = Place("outlined", canvas->transform(), 16, 64, 100, 100);
    a->AddComponent<Image>()->setSprite(sprite);
    auto* outline = a->AddComponent<ImageOutlineShader>();
    outline->range = 0.5f;
    outline->setActive(true);
    auto* b = Place("glowing", canvas->transform(), 140, 64, 100, 100);
    b->AddComponent<Image>()->setSprite(sprite);
    auto* glow = b->AddComponent<ImageOuterGlowShader>();
    glow->range = 8;
    glow->glowColor = {0.3f, 0.6f, 1, 1};
    glow->setActive(true);
    engine().step();
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test::MatchesGolden(*frame, "effects_outline_glow"));
}

}  // namespace
}  // namespace bv::fw
