// What the particle and line renderers hand to the drawing back end: quads facing the camera with
// sizes and colours over lifetime, strips with widths, colours and texture coordinates.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Transform.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

class RecordingSink : public RenderSink {
public:
    void Draw(const DrawRequest& r) override {
        draws.push_back({{r.vertices.begin(), r.vertices.end()}, {r.indices.begin(), r.indices.end()}, r.repeatTexture});
    }
    struct Draw_ {
        std::vector<DrawVertex> vertices;
        std::vector<uint32_t> indices;
        bool repeat = false;
    };
    std::vector<Draw_> draws;
};

class ParticleRenderers : public EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = 0.25;
        return o;
    }
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = GameObject::Create("camera");
        go->transform()->setPosition({0, 0, -10});
        m_Camera = go->AddComponent<Camera>();
        m_Camera->setOrthographic(true);
    }
    Camera* m_Camera = nullptr;
};

TEST_F(ParticleRenderers, ParticlesAreOneBatchOfCameraFacingQuadsSizedAndColouredByAge) {
    auto* go = GameObject::Create("fx");
    go->SetActive(false);
    go->transform()->setLocalScale({2, 2, 2});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.startLifetime = 1;
    ps->main.startSpeed = 0;
    ps->main.startSize = 0.5f;
    ps->main.startColor = Color(1, 1, 1, 1);
    ps->shape.enabled = false;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 3.0f}};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::TwoColors(Color(1, 1, 1, 1), Color(1, 0, 0, 0));
    auto* r = go->AddComponent<ParticleSystemRenderer>();
    go->SetActive(true);
    engine().runFrames(2);  // age 0.5 of a 1 s life
    RecordingSink sink;
    r->Render(sink, *m_Camera);
    ASSERT_EQ(sink.draws.size(), 1u);
    const auto& d = sink.draws[0];
    ASSERT_EQ(d.vertices.size(), 12u);
    ASSERT_EQ(d.indices.size(), 18u);
    // 0.5 start x 2 object scale x 0.5 size curve = 0.5 across, in the camera's XY plane.
    EXPECT_NEAR(d.vertices[2].position.x - d.vertices[0].position.x, 0.5f, 1e-5);
    EXPECT_NEAR(d.vertices[2].position.y - d.vertices[0].position.y, 0.5f, 1e-5);
    EXPECT_NEAR(d.vertices[0].position.z, 0, 1e-5);
    EXPECT_EQ(d.vertices[0].color, (Color32{255, 128, 128, 128}));
    // Rotating the camera turns the quads with it.
    m_Camera->transform()->setRotation(Quaternion::Euler(0, 90, 0));
    m_Camera->transform()->setPosition({-10, 0, 0});
    r->Render(sink, *m_Camera);
    EXPECT_NEAR(sink.draws[1].vertices[0].position.x, 0, 1e-5);
    EXPECT_NEAR(std::fabs(sink.draws[1].vertices[2].position.z - sink.draws[1].vertices[0].position.z), 0.5f, 1e-5);
    // Nothing alive: nothing drawn.
    ps->Clear();
    r->Render(sink, *m_Camera);
    EXPECT_EQ(sink.draws.size(), 2u);
}

TEST_F(ParticleRenderers, SortModesOrderTheQuads) {
    auto* go = GameObject::Create("fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 10;
    ps->main.startSpeed = 1;
    ps->shape.enabled = false;  // along +Z: older ones are farther from the camera at z = -10
    ps->emission.rateOverTime = 4;
    auto* r = go->AddComponent<ParticleSystemRenderer>();
    go->SetActive(true);
    engine().runFrames(4);
    ASSERT_EQ(ps->particleCount(), 4);
    struct Case {
        ParticleSystemSortMode mode;
        bool firstIsFarthest;
    };
    for (Case c : {Case{ParticleSystemSortMode::Distance, true}, Case{ParticleSystemSortMode::OldestInFront, false},
                   Case{ParticleSystemSortMode::YoungestInFront, true}}) {
        r->setSortMode(c.mode);
        RecordingSink sink;
        r->Render(sink, *m_Camera);
        const auto& v = sink.draws[0].vertices;
        float first = v[0].position.z, last = v[12].position.z;
        EXPECT_EQ(first > last, c.firstIsFarthest) << ToString(c.mode);
    }
}

TEST_F(ParticleRenderers, LinesAreStripsWithWidthsColoursAndTextureCoordinates) {
    auto* go = GameObject::Create("line");
    go->transform()->setPosition({0, 1, 0});
    auto* line = go->AddComponent<LineRenderer>();
    std::vector<Vector3> points{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    line->SetPositions(points);
    line->setStartWidth(1.0f);
    line->setEndWidth(0.2f);
    line->setStartColor(Color(1, 0, 0, 1));
    line->setEndColor(Color(0, 0, 1, 1));
    RecordingSink sink;
    line->Render(sink, *m_Camera);
    ASSERT_EQ(sink.draws.size(), 1u);
    auto v = sink.draws[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(sink.draws[0].indices.size(), 12u);
    EXPECT_NEAR(std::fabs(v[1].position.y - v[0].position.y), 1.0f, 1e-5);
    EXPECT_NEAR(std::fabs(v[3].position.y - v[2].position.y), 0.6f, 1e-5);
    EXPECT_NEAR(std::fabs(v[5].position.y - v[4].position.y), 0.2f, 1e-5);
    EXPECT_EQ(v[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(v[5].color, (Color32{0, 0, 255, 255}));
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.5f);  // stretched: half-way along
    // World space ignores the object's position; local space follows it.
    EXPECT_NEAR(v[0].position.y + v[1].position.y, 0, 1e-5);
    line->setUseWorldSpace(false);
    line->setTextureMode(LineTextureMode::Tile);
    line->setTextureScale({0.5f, 1});
    line->Render(sink, *m_Camera);
    v = sink.draws[1].vertices;
    EXPECT_NEAR(v[0].position.y + v[1].position.y, 2, 1e-5);
    EXPECT_FLOAT_EQ(v[4].uv0.x, 2.0f);  // 4 units at half a tile a unit
    EXPECT_FALSE(sink.draws[0].repeat);
    EXPECT_TRUE(sink.draws[1].repeat);  // tiles repeat the texture instead of clamping it
    // A loop closes back to the first point.
    line->setLoop(true);
    line->SetPosition(2, {2, 2, 0});
    line->Render(sink, *m_Camera);
    EXPECT_EQ(sink.draws[2].vertices.size(), 8u);
    const auto& looped = sink.draws[2].vertices;
    EXPECT_EQ((looped[6].position + looped[7].position) * 0.5f, (looped[0].position + looped[1].position) * 0.5f);
    // Fewer than two points draw nothing.
    line->setPositionCount(1);
    line->Render(sink, *m_Camera);
    EXPECT_EQ(sink.draws.size(), 3u);
}

TEST_F(ParticleRenderers, TrailsDropPointsAsTheirObjectMovesAndLetThemGoAfterTheirTime) {
    auto* go = GameObject::Create("comet");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 1.0f;
    trail->minVertexDistance = 0.5f;
    trail->setStartWidth(0.4f);
    trail->setEndWidth(0.0f);
    // 0.25 s frames, moving 0.3 units a frame: a point every other frame.
    for (int i = 0; i < 4; ++i) {
        engine().step();
        go->transform()->setPosition({0.3f * float(i + 1), 0, 0});
    }
    EXPECT_EQ(trail->positionCount(), 2);  // at 0 and 0.6
    EXPECT_EQ(trail->GetPosition(1), Vector3(0.6f, 0, 0));
    RecordingSink sink;
    trail->Render(sink, *m_Camera);
    ASSERT_EQ(sink.draws.size(), 1u);
    const auto& v = sink.draws[0].vertices;
    ASSERT_EQ(v.size(), 6u);  // the object itself, then the two points, newest first
    EXPECT_NEAR(v[0].position.x, 1.2f, 1e-5);
    EXPECT_NEAR(std::fabs(v[1].position.y - v[0].position.y), 0.4f, 1e-5);  // new: full width
    EXPECT_LT(std::fabs(v[5].position.y - v[4].position.y), 0.4f);         // older: thinner
    // Standing still, the points age out and the trail is gone.
    trail->emitting = false;
    engine().runFrames(6);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->Render(sink, *m_Camera);
    EXPECT_EQ(sink.draws.size(), 1u);
}

}  // namespace
}  // namespace bv::test
