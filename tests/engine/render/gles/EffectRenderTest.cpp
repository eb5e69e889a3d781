// Particles, lines and camera post-processing drawn headless at fixed times, against golden
// frames and pixel checks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Material.h"
#include "engine/core/Transform.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/postfx/BloomPass.h"
#include "engine/postfx/BlurPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::test {
namespace {

class EffectRender : public RenderTest {
protected:
    // An orthographic camera 2 units high looking down +Z from z = -10.
    Camera* OrthoCamera(Color background = {0.05f, 0.05f, 0.1f, 1}) {
        auto* go = GameObject::Create("camera");
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        cam->setOrthographic(true);
        cam->setOrthographicSize(1);
        cam->setClearFlags(CameraClearFlags::SolidColor);
        cam->setBackgroundColor(background);
        return cam;
    }
    // A white disc fading to transparent at its rim: a soft particle.
    static std::shared_ptr<Texture2D> SoftDot(int size = 32) {
        auto tex = Texture2D::Create(size, size, TextureFormat::RGBA32, false, "dot");
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
                float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
                tex->SetPixel(x, y, {255, 255, 255, uint8_t(a * 255)});
            }
        tex->Apply();
        return tex;
    }
};

TEST_F(EffectRender, ABurstOfParticlesHalfASecondIn) {
    OrthoCamera();
    auto* go = GameObject::Create("sparks");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = {0.6f, 1.2f};
    ps->main.startSpeed = {0.6f, 1.4f};
    ps->main.startSize = {0.1f, 0.25f};
    ps->main.startColor = MinMaxGradient(Color(1, 0.8f, 0.2f, 1), Color(1, 0.3f, 0.1f, 1));
    ps->main.gravityModifier = 0.1f;
    ps->randomSeed = 3;
    ps->shape.shapeType = ParticleSystemShapeType::Circle;
    ps->shape.radius = 0.1f;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 60.0f}};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0.3f);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::TwoColors(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    auto* r = go->AddComponent<ParticleSystemRenderer>();
    r->setTexture(SoftDot());
    go->SetActive(true);
    engine().runFrames(14);
    auto frame = Frame();  // the 15th frame: 0.5 s
    ASSERT_TRUE(frame);
    EXPECT_EQ(ps->particleCount(), 60);
    EXPECT_EQ(pipeline().lastFrame().drawCalls, 1);  // one batch for all of them
    EXPECT_TRUE(MatchesGolden(*frame, "effects_particles_burst"));
}

TEST_F(EffectRender, LinesWithWidthCurvesGradientsAndALoop) {
    OrthoCamera();
    auto* zig = GameObject::Create("zigzag")->AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i <= 6; ++i) points.push_back({-0.85f + 0.28f * float(i), (i % 2 ? 0.75f : 0.35f), 0});
    zig->SetPositions(points);
    zig->setWidthCurve(AnimationCurve({{0, 0.02f}, {0.5f, 0.16f}, {1, 0.02f}}));
    zig->setColorGradient(Gradient::TwoColors(Color(0.2f, 0.6f, 1, 1), Color(1, 0.2f, 0.6f, 1)));
    auto* ringGo = GameObject::Create("ring");
    ringGo->transform()->setPosition({0, -0.4f, 0});
    auto* ring = ringGo->AddComponent<LineRenderer>();
    ring->setUseWorldSpace(false);
    ring->setLoop(true);
    std::vector<Vector3> circle;
    for (int i = 0; i < 24; ++i) {
        float a = 6.2831853f * float(i) / 24;
        circle.push_back({0.45f * std::cos(a), 0.45f * std::sin(a), 0});
    }
    ring->SetPositions(circle);
    ring->setStartWidth(0.06f);
    ring->setEndWidth(0.06f);
    ring->setStartColor(Color(0.3f, 1, 0.4f, 1));
    ring->setEndColor(Color(1, 1, 0.2f, 1));
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The ring's rim is drawn, its middle is not.
    EXPECT_GT(Luma(At(*frame, 128, 128 - 51 + 58)), Luma(At(*frame, 128, 77)));
    EXPECT_TRUE(MatchesGolden(*frame, "effects_lines"));
}

class PostProcess : public EffectRender {
protected:
    // A bright square (above the threshold) on the left, a dim one (below it) on the right.
    Camera* BrightAndDim() {
        Camera* cam = OrthoCamera({0, 0, 0, 1});
        Quad({-0.5f, 0, 0}, 0.4f, {1, 0.95f, 0.8f, 1});
        Quad({0.5f, 0, 0}, 0.4f, {0.2f, 0.2f, 0.2f, 1});
        return cam;
    }
};

TEST_F(PostProcess, BloomBrightensAroundWhatIsAboveItsThresholdOnly) {
    Camera* cam = BrightAndDim();
    auto off = Frame();
    ASSERT_TRUE(off);
    EXPECT_TRUE(MatchesGolden(*off, "effects_bloom_off"));
    auto* bloom = cam->gameObject()->AddComponent<BloomPass>();
    bloom->threshold = 0.5f;
    bloom->intensity = 1.5f;
    bloom->blurIterations = 3;
    auto on = Frame();
    ASSERT_TRUE(on);
    EXPECT_TRUE(MatchesGolden(*on, "effects_bloom_on"));
    // Beside the bright square the black glows; the dim square and the black around it do not.
    const int bx = 64 + 26 + 6, dimX = 192, y = 128;
    EXPECT_GT(Luma(At(*on, bx, y)), Luma(At(*off, bx, y)) + 30);
    EXPECT_TRUE(Near(At(*on, dimX, y), At(*off, dimX, y), 2));
    EXPECT_TRUE(Near(At(*on, dimX + 30, y), At(*off, dimX + 30, y), 2));
    EXPECT_TRUE(Near(At(*on, 128, 250), At(*off, 128, 250), 2));
    EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
    // Switched off, the picture is the plain one again.
    bloom->setEnabled(false);
    auto again = Frame();
    EXPECT_EQ(again->GetPixels32(), off->GetPixels32());
}

TEST_F(PostProcess, BlurSpreadsAnEdgeByItsRadiusAndZeroLeavesThePicture) {
    Camera* cam = BrightAndDim();
    auto plain = Frame();
    auto* blur = cam->gameObject()->AddComponent<BlurPass>();
    auto zero = Frame();
    EXPECT_EQ(zero->GetPixels32(), plain->GetPixels32());
    blur->setRadius(12);
    auto soft = Frame();
    // Just outside the bright square's edge (x = 90) light has spread; far outside it has not.
    const int edge = 64 - 25, y = 128;
    EXPECT_EQ(Luma(At(*plain, edge - 4, y)), 0);
    EXPECT_GT(Luma(At(*soft, edge - 4, y)), 40);
    EXPECT_EQ(Luma(At(*soft, edge - 30, y)), 0);
    // And inside it the edge has darkened.
    EXPECT_LT(Luma(At(*soft, edge + 2, y)), Luma(At(*plain, edge + 2, y)));
    blur->setRadius(-3);
    EXPECT_EQ(blur->radius(), 0);
}

// Each effect hands the next what it made; the last one writes the camera's target.
class Tint : public ImageEffect {
public:
    explicit Tint(Color c) : m_Material(std::make_shared<Material>("tint", "UI/Default")) {
        m_Material->SetColor("_Color", {c.r, c.g, c.b, c.a});
    }
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
        ++calls;
        sawDestination = destination != nullptr;
        Graphics::Blit(&source, destination, m_Material.get());
    }
    int calls = 0;
    bool sawDestination = false;

private:
    std::shared_ptr<Material> m_Material;
};

TEST_F(PostProcess, AChainOfImageEffectsRunsInComponentOrderIntoTheCamerasViewport) {
    Camera* cam = OrthoCamera({1, 1, 1, 1});
    cam->setRect({0.5f, 0, 0.5f, 1});
    auto* red = cam->gameObject()->AddComponent<Tint>(Color(1, 0, 0, 1));
    auto* half = cam->gameObject()->AddComponent<Tint>(Color(0.5f, 0.5f, 0.5f, 1));
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(red->calls, 1);
    EXPECT_TRUE(red->sawDestination);
    EXPECT_FALSE(half->sawDestination);
    EXPECT_TRUE(Near(At(*frame, 200, 100), {128, 0, 0, 255}, 2));
    // Outside the viewport nothing was drawn.
    EXPECT_EQ(At(*frame, 50, 100), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
    // A disabled effect drops out of the chain.
    half->setEnabled(false);
    frame = Frame();
    EXPECT_TRUE(Near(At(*frame, 200, 100), {255, 0, 0, 255}, 2));
}

// A camera that clears only depth draws over the cameras before it; with an image effect it must
// still see their picture (and no leftovers of the temporary texture's earlier use).
TEST_F(PostProcess, ADepthOnlyCameraWithAnEffectKeepsWhatEarlierCamerasDrew) {
    Camera* back = OrthoCamera({1, 0, 0, 1});
    back->setCullingMask(0);
    back->setDepth(0);
    Camera* front = OrthoCamera({0, 0, 1, 1});
    front->setClearFlags(CameraClearFlags::Depth);
    front->setDepth(1);
    Quad({0, 0, 0}, 0.4f, {0, 1, 0, 1});
    // An opaque copy, as bloom and blur write: nothing of the screen shows through it.
    struct Copy : ImageEffect {
        void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
            ++calls;
            Graphics::Blit(&source, destination);
        }
        int calls = 0;
    };
    auto* pass = front->gameObject()->AddComponent<Copy>();
    for (int frameNo = 0; frameNo < 2; ++frameNo) {  // the second frame reuses the temporary texture
        auto frame = Frame();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(Near(At(*frame, 10, 10), {255, 0, 0, 255}, 2)) << "frame " << frameNo;
        EXPECT_TRUE(Near(At(*frame, 128, 128), {0, 255, 0, 255}, 2)) << "frame " << frameNo;
    }
    EXPECT_EQ(pass->calls, 2);
    EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

}  // namespace
}  // namespace bv::test
