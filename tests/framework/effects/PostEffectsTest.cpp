// The camera post-effect chain and the snapshot image, drawn headless and checked by pixels.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "framework/effects/CameraPostEffectController.h"
#include "framework/effects/CameraPostEffectRenderer.h"
#include "framework/effects/SnapshotBlurImage.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::fw::test {
namespace {

// Draws a small scene of two squares through a camera and reads back pixels to check the bloom
// chain and the snapshot image. Rig builds the scene with or without the controller, whose render
// texture the camera's renderer needs for bloom. The tests draw a frame, change a setting or
// switch an object, draw again and compare the two pictures or the components' state.
class PostEffectsTest : public bv::test::RenderTest {
protected:
    // A rig: the controller on a parent, the camera with its renderer below (orthographic, 2
    // units high, from z = -10), a bright square on the left and a dim one on the right.
    CameraPostEffectRenderer* Rig(bool withController = true) {
        GameObject* rig = GameObject::Create("rig");
        // Inactive while it is put together, so the components start with the whole hierarchy in
        // place; the controller, added last, then finds the camera's renderer below it.
        rig->SetActive(false);
        GameObject* go = GameObject::Create("camera", rig->transform());
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->setOrthographic(true);
        // Half the view's height, so 256 pixels cover 2 units at 128 pixels a unit. A square
        // centred at x = 0.5 lands on pixel 128 + 64 = 192.
        cam->setOrthographicSize(1);
        cam->setClearFlags(CameraClearFlags::SolidColor);
        cam->setBackgroundColor({0, 0, 0, 1});
        auto* r = go->AddComponent<CameraPostEffectRenderer>();
        if (withController) m_Controller = rig->AddComponent<CameraPostEffectController>();
        rig->SetActive(true);
        Quad({-0.5f, 0, 0}, 0.4f, {1, 1, 1, 1});
        Quad({0.5f, 0, 0}, 0.4f, {0.2f, 0.2f, 0.2f, 1});
        return r;
    }
    // Set by Rig(true); stays null after Rig(false).
    CameraPostEffectController* m_Controller = nullptr;
};

// The same scene is drawn twice, first without bloom as the reference and then with it, so
// differences between the frames come from the effect.
TEST_F(PostEffectsTest, TheChainShowsThePictureAsItIsAndBloomBrightensOnlyAroundWhatIsAboveTheThreshold) {
    CameraPostEffectRenderer* r = Rig();
    ASSERT_TRUE(m_Controller->mRenderTexture);
    EXPECT_EQ(m_Controller->mRenderTexture->width(), kSize);
    EXPECT_EQ(m_Controller->mRenderTexture->depth(), 24);
    ASSERT_EQ(m_Controller->mCameras.size(), 1u);
    EXPECT_EQ(r->mRenderTexture, m_Controller->mRenderTexture) << "the camera's renderer got the texture";
    auto plain = Frame();
    ASSERT_TRUE(plain);
    // The bright square spans x 38..90 (0.4 of the 2 units across 256 pixels, centred at 64).
    EXPECT_TRUE(Near(At(*plain, 64, 128), {255, 255, 255, 255}, 2));
    // Five pixels past the bright square's right edge, black here and expected to glow once bloom
    // is on.
    EXPECT_TRUE(Near(At(*plain, 95, 128), {0, 0, 0, 255}, 2));
    r->applyBloom = true;
    // Lies between the two squares' brightness: white at 1 passes it, the dim square at 0.2 does
    // not.
    r->threshold = 0.25f;
    r->intensity = 1.5f;
    auto bloom = Frame();
    ASSERT_TRUE(bloom);
    EXPECT_TRUE(bv::test::MatchesGolden(*bloom, "effects_post_bloom"));
    const int beside = 95, dim = 192, y = 128;
    EXPECT_GT(Luma(At(*bloom, beside, y)), Luma(At(*plain, beside, y)) + 30) << "the black beside the bright square glows";
    EXPECT_TRUE(Near(At(*bloom, dim, y), At(*plain, dim, y), 2)) << "0.2 lies below the threshold";
    // Pixel 224 is just outside the dim square, which ends near 192 + 25.6 = 217.6, so a glow
    // around that square would show here.
    EXPECT_TRUE(Near(At(*bloom, dim + 32, y), At(*plain, dim + 32, y), 2));
    // Counts textures still handed out, not those the renderer keeps free for reuse.
    EXPECT_EQ(RenderTexture::temporaryInUse(), 0) << "the bloom gave its textures back";
}

// Bloom is switched on but there is no controller to supply the texture, so pixel 95, which glows
// in the test above, has to stay black.
TEST_F(PostEffectsTest, ARendererWithoutTheControllersTextureLeavesThePictureAlone) {
    CameraPostEffectRenderer* r = Rig(false);
    r->applyBloom = true;
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(r->mRenderTexture);
    EXPECT_TRUE(Near(At(*frame, 64, 128), {255, 255, 255, 255}, 2));
    EXPECT_TRUE(Near(At(*frame, 95, 128), {0, 0, 0, 255}, 2)) << "no bloom without the chain's texture";
}

TEST_F(PostEffectsTest, ASnapshotImageDrawsOneFrameWithItsMaterialThenAStillOfThatFrame) {
    Rig(false);
    Canvas* canvas = OverlayCanvas();
    GameObject* go = Place("backdrop", canvas->transform(), 0, 0, kSize, kSize);
    // Switched off until image, material and snapshot component are all set, so the component's
    // first activation sees the finished image.
    go->SetActive(false);
    auto* image = go->AddComponent<Image>();
    // The test keeps its own pointer to compare with the material the image gets back later.
    auto blur = std::make_shared<Material>("blur", "UI/Default");
    image->setMaterial(blur);
    // Half transparent, so the scene behind the image shows through in the captured frame.
    image->setColor({1, 1, 1, 0.5f});
    auto* snap = go->AddComponent<SnapshotBlurImage>();
    go->SetActive(true);
    auto first = Frame();
    ASSERT_TRUE(first);
    EXPECT_TRUE(snap->_copy);
    EXPECT_EQ(image->material(), nullptr) << "plain from now on";
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->texture(), snap->_screenTexture);
    EXPECT_EQ(snap->_screenTexture->width(), kSize);
    // Compared exactly, without the tolerance used for the other pixels, since the still has to be
    // a copy of that frame.
    EXPECT_EQ(snap->_screenTexture->GetPixels32(), first->GetPixels32()) << "the still is the frame it ended";
    // The test adds no Mask itself, so one found here was added along with the snapshot.
    ASSERT_TRUE(go->GetComponent<Mask>());
    go->SetActive(false);
    EXPECT_EQ(image->material(), blur) << "switched off, its material is back";
    go->SetActive(true);
    // Checked before the next frame is drawn: switching on drops the old still, and the new one is
    // taken during Frame().
    EXPECT_FALSE(snap->_copy);
    Frame();
    EXPECT_TRUE(snap->_copy) << "and the next switch-on takes a new still";
    EXPECT_EQ(image->material(), nullptr);
}

}  // namespace
}  // namespace bv::fw::test
