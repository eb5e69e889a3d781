/*
 * Checks the Util helpers that touch rendering: materials and light maps set through a GameObject,
 * and screenshots. The material test needs no graphics device, whereas the screenshot tests skip
 * their drawing part when OpenGL ES is unavailable. A screenshot takes two stages:
 * CaptureScreenshot accepts or refuses the request, and the next engine step draws the frame and
 * writes the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/RenderPipeline.h"
#include "framework/core/Util.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

class UtilRenderTest : public test::EngineTest {
protected:
    // Both data paths lie inside m_Dir, so screenshots go to this test's own folder, and the 64 by
    // 64 screen keeps frames small.
    EngineOptions options() override {
        EngineOptions o;
        o.dataPath = m_Dir.str();
        o.persistentDataPath = m_Dir.str() + "/data";
        o.screenWidth = 64;
        o.screenHeight = 64;
        return o;
    }
    test::TempDir m_Dir;
};

TEST_F(UtilRenderTest, RendererMaterialsAndLightMapsGoToTheObjectsRenderer) {
    auto* mesh = GameObject::Create("mesh");
    mesh->AddComponent<MeshFilter>()->setSharedMesh(Mesh::Quad());
    auto* renderer = mesh->AddComponent<MeshRenderer>();
    auto a = std::make_shared<Material>("a", "Unlit/Texture");
    auto b = std::make_shared<Material>("b", "Unlit/Texture");
    EXPECT_EQ(Util::GetRendererMaterial(mesh), nullptr);
    Util::SetRendererMaterial(mesh, a);
    EXPECT_EQ(Util::GetRendererMaterial(mesh), a);
    // Setting a list replaces the earlier material, and the getter returns the first entry, now b.
    Util::SetRendererMaterials(mesh, {b, a});
    ASSERT_EQ(renderer->materials().size(), 2u);
    EXPECT_EQ(Util::GetRendererMaterial(mesh), b);
    Util::SetLightMap(mesh, 3, {0.5f, 0.5f, 0.25f, 0});
    EXPECT_EQ(renderer->lightmapIndex(), 3);
    EXPECT_EQ(renderer->lightmapScaleOffset(), (Vector4{0.5f, 0.5f, 0.25f, 0}));

    // Objects without a renderer, and light maps on other renderers, are left alone.
    auto* empty = GameObject::Create("empty");
    Util::SetRendererMaterial(empty, a);
    EXPECT_EQ(Util::GetRendererMaterial(empty), nullptr);
    EXPECT_EQ(Util::GetRendererMaterial(nullptr), nullptr);
    auto* sprite = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
    Util::SetLightMap(sprite->gameObject(), 2, {});
    // Still -1: SetLightMap does not reach a SpriteRenderer.
    EXPECT_EQ(sprite->lightmapIndex(), -1);
}

TEST_F(UtilRenderTest, CaptureScreenshotWritesTheDrawnFrameToScreenshotPath) {
    // Comes before the device check, so the refusal is tested on machines without OpenGL ES as
    // well.
    EXPECT_FALSE(Util::CaptureScreenshot());
    EXPECT_TRUE(log().contains("drawing is off"));
    if (!GraphicsDevice::IsAvailable()) GTEST_SKIP() << "no OpenGL ES device";
    ASSERT_TRUE(RenderPipeline::Enable());
    ASSERT_TRUE(Util::CaptureScreenshot());
    EXPECT_FALSE(std::filesystem::exists(Util::ScreenshotPath()));  // not before the frame is drawn
    // The request is only pending until this step draws the frame.
    engine().step();
    EXPECT_TRUE(std::filesystem::exists(Util::ScreenshotPath()));
    EXPECT_EQ(Util::ScreenshotPath(), m_Dir.str() + "/Screenshot.png");
}

TEST_F(UtilRenderTest, ANamedScreenshotGoesToTheScreenshotsFolderAndOnlyPlainNamesAreTaken) {
    if (!GraphicsDevice::IsAvailable()) GTEST_SKIP() << "no OpenGL ES device";
    ASSERT_TRUE(RenderPipeline::Enable());
    // Dots are refused even in "dot.png", because the extension is added to the name. Letters,
    // digits, hyphens and underscores pass, as "03-lobby_2" shows below.
    for (const char* bad : {"", "../escape", "a/b", "with space", "dot.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Util::CaptureScreenshot(std::string(bad)));
        EXPECT_TRUE(log().contains("not a plain name"));
    }
    ASSERT_TRUE(Util::CaptureScreenshot(std::string("03-lobby_2")));
    engine().step();
    // Named captures go below persistentDataPath, unlike the unnamed one, which is written to
    // dataPath.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.path() / "data/Screenshots/03-lobby_2.png"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.path() / "escape.png"));
}

}  // namespace
}  // namespace bv::fw
