// The sample game's shared outline and glow materials (game/ResourcesDynamic/ArtRes/Materials/UI),
// read as packages read them, drive the image effects to the same picture as materials made in code.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/ui/Image.h"
#include "framework/effects/graphics/ImageOuterGlowShader.h"
#include "framework/effects/graphics/ImageOutlineShader.h"
#include "tests/engine/render/gles/GoldenImage.h"
#include "tests/framework/effects/graphics/OutlineGlowFrames.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

std::shared_ptr<Material> SampleMaterial(const std::string& file) {
    const auto path = test::SourceDir() / "game/ResourcesDynamic/ArtRes/Materials/UI" / file;
    return Material::FromJson(file, test::ReadFile(path));
}

using SampleMaterials = OutlineGlowFrames;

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
    PlaceOutlinedAndGlowingBadges();
    engine().step();
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test::MatchesGolden(*frame, "effects_outline_glow"));
}

}  // namespace
}  // namespace bv::fw
