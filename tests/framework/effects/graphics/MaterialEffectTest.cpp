// Outline and glow materials on images, static batching of a level, the camera's field of view.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "framework/effects/graphics/AutoStaticBatching.h"
#include "framework/effects/graphics/ImageOuterGlowShader.h"
#include "framework/effects/graphics/ImageOutlineShader.h"
#include "framework/effects/graphics/camauto.h"
#include "tests/engine/render/gles/RenderFixture.h"
#include "tests/framework/effects/graphics/OutlineGlowFrames.h"

namespace bv::fw {
namespace {

// The value 7 in _Extra is a marker. An image whose material still reports it got a copy of this
// material with its properties, not a new one made from the shader name.
std::shared_ptr<Material> Shared(const std::string& name, const std::string& shader) {
    auto m = std::make_shared<Material>(name, shader);
    m->SetFloat("_Extra", 7);
    return m;
}

class MaterialEffects : public test::EngineTest {
protected:
    // The default materials are static and shared by all instances of an effect, so each test gets
    // fresh ones and a test that resets one cannot disturb the next.
    void SetUp() override {
        EngineTest::SetUp();
        ImageOutlineShader::_defaultMaterial = Shared("Outline", "UI/Outline");
        ImageOuterGlowShader::_defaultMaterial = Shared("OuterGlow", "UI/OuterGlow");
    }
    // The statics outlive the fixture, so they are released by hand, and before the engine is torn
    // down.
    void TearDown() override {
        ImageOutlineShader::_defaultMaterial.reset();
        ImageOuterGlowShader::_defaultMaterial.reset();
        EngineTest::TearDown();
    }
    Image* SpriteImage() {
        auto* go = GameObject::CreateUI("icon");
        auto* image = go->AddComponent<Image>();
        auto tex = Texture2D::Create(128, 64);
        image->setSprite(Sprite::Create(tex, {32, 16, 64, 32}, {0.5f, 0.5f}));
        return image;
    }
};

TEST_F(MaterialEffects, OutlineMakesOneInstanceAndRewritesItsProperties) {
    Image* image = SpriteImage();
    auto* fx = image->gameObject()->AddComponent<ImageOutlineShader>();
    fx->setActive(true);
    engine().step();
    auto m = std::dynamic_pointer_cast<Material>(image->material());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), "Outline");
    EXPECT_NE(m, ImageOutlineShader::_defaultMaterial);  // a copy, not the shared one
    EXPECT_EQ(m->GetFloat("_Extra"), 7.0f);
    EXPECT_EQ(m->GetFloat("_ShineWidth"), 0.3f);
    // The corners are the sprite's edges as fractions of the 128 x 64 texture: 32/128 and 16/64
    // give 0.25, (32 + 64)/128 and (16 + 32)/64 give 0.75.
    EXPECT_EQ(m->GetVector("_Rect"), (MaterialVector{0.25f, 0.25f, 0.75f, 0.75f}));
    // 56, 238 and 226 over 256 are exact in binary, so the colour can be compared without a
    // tolerance.
    EXPECT_EQ(m->GetColor("_LightColor"), (MaterialColor{0.21875f, 0.9296875f, 0.8828125f, 1}));

    fx->range = 0.5f;
    fx->setActive(true);
    engine().step();
    EXPECT_EQ(image->material(), m);  // the same instance, properties rewritten
    EXPECT_EQ(m->GetFloat("_ShineWidth"), 0.5f);
    EXPECT_EQ(fx->instancesMade(), 1);

    fx->setActive(false);
    engine().step();
    EXPECT_EQ(image->material(), nullptr);
    fx->setActive(true);
    engine().step();
    // m still holds the first instance, so its address cannot have been reused and the inequality
    // proves that a second material was made.
    EXPECT_NE(image->material(), m);
    EXPECT_EQ(fx->instancesMade(), 2);

    // Switching the component off switches the effect off.
    fx->setEnabled(false);
    engine().step();
    EXPECT_EQ(image->material(), nullptr);
    EXPECT_FALSE(fx->active);
}

TEST_F(MaterialEffects, GlowWritesItsPropertiesAndLeavesForeignMaterialsAlone) {
    Image* image = SpriteImage();
    auto* fx = image->gameObject()->AddComponent<ImageOuterGlowShader>();
    auto foreign = std::make_shared<Material>("Custom", "UI/Default");
    image->setMaterial(foreign);
    engine().step();
    EXPECT_EQ(image->material(), foreign);  // not active: a material that is not the glow stays
    fx->setActive(true);
    engine().step();
    auto m = std::dynamic_pointer_cast<Material>(image->material());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), "OuterGlow");
    EXPECT_EQ(m->GetFloat("_Factor"), 2.5f);
    EXPECT_EQ(m->GetFloat("_SampleRange"), 20.0f);
    // No frame is run here: destroying the component takes the glow off at once. The image ends
    // with no material, as the foreign one it had before is not put back.
    Object::DestroyImmediate(fx);
    EXPECT_EQ(image->material(), nullptr);
}

TEST_F(MaterialEffects, AMissingDefaultMaterialIsLoggedAndTheImageKeepsItsOwn) {
    // Undoes SetUp, so that the effect has to load the material by its path and fails.
    ImageOutlineShader::_defaultMaterial.reset();
    Image* image = SpriteImage();
    auto* fx = image->gameObject()->AddComponent<ImageOutlineShader>();
    fx->setActive(true);
    engine().step();
    EXPECT_EQ(image->material(), nullptr);
    EXPECT_TRUE(log().contains("cannot load the material ResourcesDynamic/ArtRes/Materials/UI/Outline.mat"));
}

TEST_F(MaterialEffects, CamautoFitsTheFieldOfViewToTheScreen) {
    // With 1080/1920 = 0.5625 as the reference, the last row follows 0.5625 / aspect * 60 =
    // 65.625. The same formula would give 73.125 for 1080 x 2340 and about 19 for 1920 x 1080, so
    // those rows pin values of their own.
    struct Case {
        int w, h;
        float fov;
    } cases[] = {{1080, 1920, 60}, {1080, 2340, 68.5f}, {1920, 1080, 56.5f}, {1080, 2100, 0.5625f / (1080.0f / 2100) * 60}};
    for (const Case& c : cases) EXPECT_NEAR(camauto::FieldOfViewFor(c.w, c.h), c.fov, 1e-3f) << c.w << "x" << c.h;
    auto* camGo = GameObject::Create("Main Camera");
    camGo->setTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    // 30 differs from the expected 60, so a camera left untouched would fail. The component sits
    // on another object and has to find the camera itself.
    cam->setFieldOfView(30);
    GameObject::Create("fit")->AddComponent<camauto>();
    engine().step();
    EXPECT_NEAR(cam->fieldOfView(), 60, 1e-4f);  // the default screen is 1080 x 1920
}

TEST_F(MaterialEffects, AutoStaticBatchingMergesTheChildrenAfterFiveSeconds) {
    auto* level = GameObject::Create("level");
    auto mat = std::make_shared<Material>("ground", "Unlit/Texture");
    for (int i = 0; i < 4; ++i) {
        auto* tile = GameObject::Create("tile" + std::to_string(i), level->transform());
        tile->transform()->setPosition({float(i), 0, 0});
        tile->AddComponent<MeshFilter>()->setSharedMesh(Mesh::Quad());
        tile->AddComponent<MeshRenderer>()->setMaterial(mat);
    }
    GameObject::Create("no mesh", level->transform());
    level->AddComponent<AutoStaticBatching>();
    // 4.9 and then 5.2 seconds in total bracket the five second delay, with room for the length of
    // a frame.
    engine().runFor(4.9);
    EXPECT_FALSE(level->child(0)->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
    engine().runFor(0.3);
    auto* first = level->child(0)->GetComponent<MeshRenderer>();
    ASSERT_TRUE(first->isPartOfStaticBatch());
    ASSERT_TRUE(first->staticBatchMesh());
    // Four quads of four vertices each; the fifth child has no mesh and adds none.
    EXPECT_EQ(first->staticBatchMesh()->vertexCount(), 16);
    EXPECT_TRUE(level->child(3)->GetComponent<MeshRenderer>()->isPartOfStaticBatch());
    EXPECT_TRUE(log().contains("AutoStaticBatching childCount=5"));
    EXPECT_TRUE(log().contains("mesh.access=0,1,2,2,3,0"));
    EXPECT_TRUE(log().contains("'no mesh' has no mesh"));
    // Without children nothing happens.
    auto* empty = GameObject::Create("empty")->AddComponent<AutoStaticBatching>();
    EXPECT_EQ(empty->Combine(), 0);
}

// What players see: an outlined and a glowing badge drawn with the shipped shaders.
using MaterialEffectFrames = OutlineGlowFrames;

TEST_F(MaterialEffectFrames, OutlineAndGlowImages) {
    // This fixture sets no default materials, it only clears them, so they must be in place before
    // the badges switch their effects on.
    ImageOutlineShader::_defaultMaterial = std::make_shared<Material>("Outline", "UI/Outline");
    ImageOuterGlowShader::_defaultMaterial = std::make_shared<Material>("OuterGlow", "UI/OuterGlow");
    PlaceOutlinedAndGlowingBadges();
    engine().step();  // the materials arrive at the end of this frame
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(test::MatchesGolden(*frame, "effects_outline_glow"));
}

}  // namespace
}  // namespace bv::fw
