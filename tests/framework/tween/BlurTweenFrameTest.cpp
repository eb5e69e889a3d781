// The blur tween seen on screen: UITweenBlur animates the shared radius that every camera's
// CameraBlur draws with.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/tween/CameraBlur.h"
#include "framework/tween/UITweenBlur.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::fw {
namespace {

class BlurTweenFrames : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        CameraBlur::blurRadius = 0;
    }
    void TearDown() override {
        CameraBlur::blurRadius = 0;
        RenderTest::TearDown();
    }
    // A bright square in the middle of a black picture, seen by a camera with the blur filter.
    CameraBlur* Scene() {
        auto* go = GameObject::Create("camera");
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->setOrthographic(true);
        cam->setOrthographicSize(1);
        cam->setClearFlags(CameraClearFlags::SolidColor);
        cam->setBackgroundColor({0, 0, 0, 1});
        auto* quad = GameObject::Create("quad");
        quad->transform()->setLocalScale({0.5f, 0.5f, 1});
        quad->AddComponent<MeshFilter>()->setSharedMesh(Mesh::Quad());
        auto m = std::make_shared<Material>("unlit", "Unlit/Texture");
        m->SetColor("_Color", {1, 1, 1, 1});
        quad->AddComponent<MeshRenderer>()->setMaterial(m);
        return go->AddComponent<CameraBlur>();
    }
    // Just outside the square's left edge (the square spans pixels 96 to 160).
    static constexpr int kOutside = 92, kRow = 128;
};

TEST_F(BlurTweenFrames, TheTweenedRadiusSoftensThePictureAndZeroLeavesItSharp) {
    CameraBlur* blur = Scene();
    auto sharp = Frame();
    ASSERT_TRUE(sharp);
    EXPECT_EQ(Luma(At(*sharp, kOutside, kRow)), 0);

    auto* tween = GameObject::CreateUI("dim")->AddComponent<UITweenBlur>();
    tween->CameraBlur.set(blur);
    tween->from = 0;
    tween->to = 12;
    tween->duration = 0.3f;
    tween->Restart();
    for (int i = 0; i < 12; ++i) engine().step();
    EXPECT_FLOAT_EQ(CameraBlur::blurRadius, 12);  // the completion wrote the end value
    auto soft = Frame();
    EXPECT_GT(Luma(At(*soft, kOutside, kRow)), 40) << "light spread over the edge";
    EXPECT_EQ(Luma(At(*soft, 40, kRow)), 0) << "but not far";

    // Back to 0: the picture passes unchanged.
    tween->from = 12;
    tween->to = 0;
    tween->Restart();
    for (int i = 0; i < 12; ++i) engine().step();
    auto again = Frame();
    EXPECT_EQ(again->GetPixels32(), sharp->GetPixels32());
}

}  // namespace
}  // namespace bv::fw
