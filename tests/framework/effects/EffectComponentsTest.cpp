// The line, camera and small effect components, stepped on the simulated clock.
#include <cmath>

#include "engine/content/Material.h"
#include "engine/particles/LineRenderer.h"
#include "engine/core/RectTransform.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/effects/AlphaModifier.h"
#include "framework/core/SceneObjectExtension.h"
#include "framework/effects/GameEffect.h"
#include "framework/effects/Particle.h"
#include "framework/ui/EffectSortOrder.h"
#include "framework/effects/Attacher.h"
#include "framework/effects/CameraQuake.h"
#include "framework/effects/ControlTimeScale.h"
#include "framework/effects/LineEffect.h"
#include "framework/effects/UVChainLightning.h"
#include "framework/ui/UIManager.h"
#include "tests/framework/effects/EffectsFixture.h"

namespace bv::fw::test {
namespace {

// Both line templates share this text. At the 0.05 s frames used here, the duration of 0.2 holds a
// finished line for four frames.
const char* kLine = R"({"type": "LineEffect", "shotTime": 1, "endTime": 0.5, "duration": 0.2, "lineType": 1,
                          "lineRenderer": "", "startWidth": 0.3, "endWidth": 0.1}, {"type": "LineRenderer"})";

// Adds to the base fixture one line colour, orange, with its top and bottom templates, and an
// atlas package holding a single sprite. Other colours and sprite names therefore count as missing
// in the tests below.
class EffectComponentsTest : public EffectsTest {
protected:
    std::vector<PackageSource> Templates() override {
        // The base templates are kept and the lines appended, so what the base fixture sets up
        // still loads.
        auto t = EffectsTest::Templates();
        t.push_back(EffectTemplate("line_orange_top.prefab", kLine));
        t.push_back(EffectTemplate("line_orange_bottom.prefab", kLine));
        return t;
    }
    void WriteScripts() override {
        EffectsTest::WriteScripts();
        auto star = Texture2D::Create(4, 4);
        // Real PNG bytes are packed, so the sprite goes through normal image decoding when it is
        // loaded.
        auto png = star->EncodeToPNG();
        WritePackage("resourcesdynamic_artres_atlas_fx.unity3d", {{"star.png", "Texture2D", std::string(png.begin(), png.end())}});
    }
};

// Records what the base hands to a subclass.
class RecordingAlpha : public AlphaModifier {
public:
    // The journal belongs to the test and must outlive the component, because Restore writes to it
    // during destruction.
    explicit RecordingAlpha(std::vector<std::string>* journal) : m_Journal(journal) {}
    void Backup() override { m_Journal->push_back("backup"); }
    void Restore() override { m_Journal->push_back("restore"); }
    void OnSetAlpha(float alpha) override { values.push_back(alpha); }
    // Goes away with the component, so it has to be read before the object is destroyed.
    std::vector<float> values;

private:
    std::vector<std::string>* m_Journal;
};

TEST_F(EffectComponentsTest, AnAttacherWithBothFlagsHoldsOnlyThePositionAndCanCancelTheParentsScale) {
    GameObject* holder = GameObject::Create("holder", hand->transform());
    auto* a = holder->AddComponent<Attacher>();
    a->IsFixedTranslate = true;
    a->IsFixedRotation = true;
    a->IsFixedScale = true;
    // Lets the attacher run once before its position is taken as the one to hold.
    engine().step();
    const Vector3 at = holder->transform()->position();
    hero->transform()->setPosition({4, 0, 0});
    hero->transform()->setRotation(Quaternion::Euler(0, 0, 90));
    hero->transform()->setLocalScale({2, 4, 0.5f});
    engine().step();
    // The hero has moved by now, yet the holder stays put. With both flags set the position flag
    // wins, so the rotation follows the hero to 90 degrees.
    EXPECT_LT((holder->transform()->position() - at).magnitude(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(holder->transform()->rotation(), Quaternion::Euler(0, 0, 90)), 0.01f) << "the rotation follows";
    // The world scale stays 1 on each axis although the hero is scaled by 2, 4 and 0.5.
    Vector3 s = holder->transform()->lossyScale();
    EXPECT_NEAR(s.x, 1, 1e-4f);
    EXPECT_NEAR(s.y, 1, 1e-4f);
    EXPECT_NEAR(s.z, 1, 1e-4f);
    a->IsFixedTranslate = false;
    engine().step();
    hero->transform()->setRotation(Quaternion::Euler(0, 0, 45));
    engine().step();
    // With the position flag off, the rotation flag takes effect: the hero's turn to 45 degrees
    // leaves the holder at the stored _rotation.
    EXPECT_LT(Quaternion::Angle(holder->transform()->rotation(), a->_rotation), 0.01f) << "rotation alone is held now";
}

TEST_F(EffectComponentsTest, ACameraQuakeMakesCountShrinkingJoltsThenRestsAtItsOrigin) {
    GameObject* cam = GameObject::Create("QuakeCam");
    auto* q = cam->AddComponent<CameraQuake>();
    q->sizex = 1;
    q->sizey = 2;
    q->sizez = 0;
    q->count = 20;
    q->delay = 0.1f;
    q->duration = 0.05f;
    q->originPos = {0, 10, -5};
    // Placed away from originPos, so that the check after Play can only pass if Play moves the
    // camera.
    cam->transform()->setLocalPosition({7, 7, 7});
    q->Play();
    EXPECT_EQ(cam->transform()->localPosition(), q->originPos) << "starting puts it at rest first";
    std::vector<Vector3> jolts;
    Vector3 last = q->originPos;
    // The frame limit keeps a quake that never ends from hanging the test. Only changes of
    // position are recorded, so the frames of the initial delay add nothing.
    for (int frame = 0; frame < 60 && q->IsQuake(); ++frame) {
        engine().step();
        Vector3 p = cam->transform()->localPosition();
        if (p != last) jolts.push_back(p - q->originPos);
        last = p;
    }
    EXPECT_FALSE(q->IsQuake());
    EXPECT_EQ(cam->transform()->localPosition(), q->originPos);
    // The last change is the return to rest.
    ASSERT_EQ(jolts.size(), 21u);
    jolts.pop_back();
    for (size_t k = 0; k < jolts.size(); ++k) {
        // Jolt k may reach the full size times 1 - k / 20. For k = 10 that is 0.5 along x and 1
        // along y. The offsets vary, so only this upper limit is checked.
        const float fade = 1 - float(k) / 20;
        EXPECT_LE(std::fabs(jolts[k].x), 1 * fade + 1e-5f) << k;
        EXPECT_LE(std::fabs(jolts[k].y), 2 * fade + 1e-5f) << k;
        EXPECT_EQ(jolts[k].z, 0) << k;
    }
}

TEST_F(EffectComponentsTest, ACameraQuakeKeepsRealTimePaceWhenTheGameIsSlowedAndWaitsWhenItStops) {
    struct Case {
        float timeScale;
        int joltsIn10Frames;
    };
    // A jolt is due each 0.1 s and a frame lasts 0.05 s, so ten frames give five jolts. Half speed
    // gives five as well, since the pace follows real time, but a scale of 0 stops the quake.
    for (Case c : {Case{1, 5}, Case{0.5f, 5}, Case{0, 0}}) {
        SCOPED_TRACE(c.timeScale);
        GameObject* cam = GameObject::Create("QuakeCam");
        auto* q = cam->AddComponent<CameraQuake>();
        q->sizex = q->sizey = q->sizez = 1;
        // Far more than the frames below can use up, so the quake is still running when it is
        // counted.
        q->count = 100;
        q->duration = 0.1f;
        q->Play();
        Time::setTimeScale(c.timeScale);
        engine().runFrames(10);
        EXPECT_EQ(q->countTimer, c.joltsIn10Frames);
        // The time scale is global, so it must be back at 1 before the next case and the following
        // tests.
        Time::setTimeScale(1);
        engine().runFrames(2);
        // Two frames at normal speed make 0.1 s, enough for exactly one further jolt, even after
        // the full stop.
        EXPECT_EQ(q->countTimer, c.joltsIn10Frames + 1) << "and goes on when time runs again";
        Object::DestroyImmediate(cam);
    }
}

TEST_F(EffectComponentsTest, ControlTimeScaleSetsTheGamesTimeScale) {
    auto* c = hero->AddComponent<ControlTimeScale>();
    c->ControlTimeSpeed(0.25f);
    EXPECT_EQ(Time::timeScale(), 0.25f);
    engine().step();
    // A 0.05 s frame at a quarter of the speed advances the game by 0.0125 s.
    EXPECT_NEAR(Time::deltaTime(), 0.05f * 0.25f, 1e-6f);
    c->ControlTimeSpeed(-2);
    // A negative speed is clamped to 0.
    EXPECT_EQ(Time::timeScale(), 0);
    c->ControlTimeSpeed(1);
    engine().step();
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6f) << "restored";
}

TEST_F(EffectComponentsTest, AnAlphaModifierEasesLinearlyAtMaxDurationPerFullChangeThenSwitchesOff) {
    std::vector<std::string> journal;
    GameObject* o = GameObject::Create("fader");
    auto* a = o->AddComponent<RecordingAlpha>(&journal);
    // Adding the component already calls Backup, before an alpha is set.
    EXPECT_EQ(journal, std::vector<std::string>{"backup"});
    // Switched off first, to show that SetAlpha turns the component on again.
    a->setEnabled(false);
    a->SetAlpha(0);
    EXPECT_TRUE(a->enabled());
    engine().runFrames(12);
    // Twelve frames run but ten values arrive, so nothing is set after the target has been
    // reached.
    ASSERT_EQ(a->values.size(), 10u) << "0.5 s for the full change, 0.05 s frames";
    // Each frame moves the alpha by 0.05 / 0.5 = 0.1, giving 0.9, 0.8 and so on down to 0.
    for (size_t i = 0; i < a->values.size(); ++i) EXPECT_NEAR(a->values[i], 1 - 0.1f * float(i + 1), 1e-4f) << i;
    EXPECT_FALSE(a->enabled()) << "off once the target is reached";
    a->ForcedSet(0.3f);
    // ForcedSet passes its value on at once, without waiting for a frame or easing toward it.
    EXPECT_EQ(a->values.back(), 0.3f);
    Object::DestroyImmediate(o);
    // Only the journal may be read here, since the component and its values are gone.
    EXPECT_EQ(journal.back(), "restore");
}

TEST_F(EffectComponentsTest, ALineDrawsPointByPointHoldsThenShrinksBySkipFrameAndDestroysItself) {
    GameObject* o = GameObject::Create("line");
    // Kept inactive until the fields are filled in, so the line does not start with default
    // values.
    o->SetActive(false);
    auto* l = o->AddComponent<LineEffect>();
    l->shotTime = 1;
    l->endTime = 0.5f;
    l->duration = 0.2f;
    l->from = {0, 0, 0};
    l->to = {4, 0, 3};
    l->g = -1;
    l->InitLine();
    // A shotTime of 1 gives 30 vertices and an endTime of 0.5 gives 15. Shrinking 30 points in 15
    // frames takes 30 / 15 = 2 points per frame, which is skipFrame. The path stores 31 points,
    // one more than the vertex count.
    EXPECT_EQ(l->lineVertex, 30);
    EXPECT_EQ(l->endVertex, 15);
    EXPECT_EQ(l->skipFrame, 2);
    EXPECT_EQ(l->linePoints.size(), 31u);
    o->SetActive(true);
    // The line destroys its own object, so the loop asks this handle and not the raw pointer.
    Handle<GameObject> line(o);
    std::vector<int> counts;
    for (int frame = 0; frame < 60 && line; ++frame) {
        engine().step();
        // Asked again after the step, because that step may have been the one that destroyed the
        // line, and l would then dangle.
        if (line) counts.push_back(int(l->Shown().size()));
    }
    EXPECT_FALSE(line) << "gone after shrinking";
    // 30 frames drawing, 4 holding and 15 shrinking make 49.
    ASSERT_GE(counts.size(), 30u + 4 + 15);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(counts[size_t(i)], i + 1) << "one more point each frame";
    for (int i = 30; i < 34; ++i) EXPECT_EQ(counts[size_t(i)], 30) << "held for 0.2 s";
    // The counts run 28, 26 and so on to 0, so the last shrinking frame shows an empty line.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(counts[size_t(34 + i)], 28 - 2 * i) << "two points fewer each frame";
}

TEST_F(EffectComponentsTest, ALinesArcTakesItsCurvatureFromTheDistanceAndItsSideFromTheSignOfG) {
    struct Case {
        float g;
        LineEffect::LineType type;
        float expectedG;
    };
    // Only the sign of the given g survives: -1 and 3 both become 7.75 in size for this distance
    // of 5. Zero counts as negative.
    for (Case c : {Case{-1, LineEffect::LineType::Y, -7.75f}, Case{3, LineEffect::LineType::Y, 7.75f},
                   Case{0, LineEffect::LineType::X, -7.75f}}) {
        GameObject* o = GameObject::Create("line");
        o->SetActive(false);
        auto* l = o->AddComponent<LineEffect>();
        l->shotTime = 1;
        l->endTime = 0.5f;
        l->from = {0, 0, 0};
        l->to = {4, 0, 3};
        l->g = c.g;
        l->lineType = c.type;
        l->InitLine();
        // InitLine prepares the line and this call fills in the curved path, so the order matters
        // for the checks below.
        l->CalPathPosition();
        EXPECT_FLOAT_EQ(LineEffect::CalDistance(l->from, l->to), 5);
        EXPECT_FLOAT_EQ(l->g, c.expectedG);
        // At t = 1/2 the arc stands g / 8 off the straight line, on g's side.
        Vector3 mid = l->linePoints[15];
        // The straight line has its middle at (2, 0, 1.5). With g = -7.75 the arc is displaced by
        // -0.96875, along y for type Y and along x for type X, which puts x at about 1.03 while y
        // stays 0.
        if (c.type == LineEffect::LineType::Y) {
            EXPECT_NEAR(mid.y, c.expectedG / 8, 1e-4f);
            EXPECT_NEAR(mid.x, 2, 1e-4f);
        } else {
            EXPECT_NEAR(mid.x, 2 + c.expectedG / 8, 1e-4f);
            EXPECT_NEAR(mid.y, 0, 1e-4f);
        }
        EXPECT_EQ(l->linePoints[0], l->from);
        Object::DestroyImmediate(o);
    }
}

TEST_F(EffectComponentsTest, LightningSplitsUntilSegmentsAreShorterThanDetailOrCurvesThroughItsControlPoint) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform()->setPosition({10, 0, 0});
    GameObject* o = GameObject::Create("bolt");
    auto* u = o->AddComponent<UVChainLightning>();
    u->start = a->transform();
    u->target = b->transform();
    u->yOffset = 1;
    u->displacement = 15;
    u->detail = 1;
    engine().step();
    // The displacement halves with each split until it falls below detail: after 1.875 comes
    // 0.9375, which is less than 1. Four splits double one segment to 16, which have 17 points.
    ASSERT_EQ(u->_linePosList.size(), 17u) << "15, 7.5, 3.75, 1.875: four splits";
    // yOffset lifts both ends by 1, and the ends themselves carry no jitter.
    EXPECT_EQ(u->_linePosList.front(), (Vector3{0, 1, 0}));
    EXPECT_EQ(u->_linePosList.back(), (Vector3{10, 1, 0}));
    std::vector<Vector3> first = u->_linePosList;
    engine().step();
    EXPECT_NE(u->_linePosList, first) << "the jitter changes every frame";
    Time::setTimeScale(0);
    std::vector<Vector3> frozen = u->_linePosList;
    engine().step();
    EXPECT_EQ(u->_linePosList, frozen) << "not redrawn while the game is stopped";
    // Reset before the curved case, which would not be redrawn at a scale of 0.
    Time::setTimeScale(1);

    u->isBerzier = true;
    u->berzierPointOffset = {0, 4, 0};
    u->berzierSample = 20;
    engine().step();
    // Twenty samples have 21 points with both ends, so index 10 lies exactly at t = 0.5.
    ASSERT_EQ(u->_linePosList.size(), 21u);
    // The control point is the middle of the raised ends, (5, 1, 0), plus the offset (0, 4, 0).
    // The height at t = 0.5 is 0.25 * 1 + 0.5 * 5 + 0.25 * 1 = 3.
    EXPECT_EQ(u->_linePosList[10], UVChainLightning::Bezier({0, 1, 0}, {5, 5, 0}, {10, 1, 0}, 0.5f));
    EXPECT_NEAR(u->_linePosList[10].y, 3, 1e-4f);
    u->start = nullptr;
    engine().step();
    // The yOffset of 1 is not applied to a missing end.
    EXPECT_EQ(u->_linePosList.front(), (Vector3{0, 0, 0})) << "no start: the origin";
}

TEST_F(EffectComponentsTest, LinePairsAreMadeTopsFirstFromTheLoadedTemplatesAndAMissingColourMakesNothing) {
    fx().InitLine();
    // Loading takes several frames, so lines can be created only after both templates, top and
    // bottom, have arrived.
    ASSERT_TRUE(engine().runUntil([&] { return fx().m_LineGroup.size() == 2; }, 30)) << "orange is the one colour shipped";
    ASSERT_TRUE(fx().linesNode);
    EXPECT_EQ(fx().linesNode->parent(), pools().PoolRoot());
    // Counts are compared with this baseline, and the new lines are addressed from it.
    const size_t before = fx().linesNode->childCount();
    std::vector<float> gs{2, 2};
    fx().CreateLineEffects({0, 0, 0}, {{4, 0, 3}, {-4, 0, 3}}, "_orange_", &gs);
    // Two targets times two templates make four lines.
    ASSERT_EQ(fx().linesNode->childCount(), before + 4);
    std::vector<std::string> names;
    std::vector<float> g;
    for (size_t i = before; i < before + 4; ++i) {
        GameObject* c = fx().linesNode->child(i);
        names.push_back(c->name());
        EXPECT_TRUE(c->activeSelf());
        g.push_back(c->GetComponent<LineEffect>()->g);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"line_orange_top", "line_orange_top", "line_orange_bottom", "line_orange_bottom"}));
    // The second target lies at x = -4, so its 2 turns into -2 and the pair bends to opposite
    // sides.
    EXPECT_EQ(g, (std::vector<float>{2, -2, 2, -2})) << "negated toward negative x";
    engine().step();
    // The first step replaces the given g by the size for the distance of 5 and keeps its sign.
    EXPECT_FLOAT_EQ(fx().linesNode->child(before + 1)->GetComponent<LineEffect>()->g, -7.75f);
    for (size_t i = before; i < before + 4; ++i) {
        auto* r = fx().linesNode->child(i)->GetComponent<LineRenderer>();
        EXPECT_EQ(r->positionCount(), 1) << "the first point of the drawing phase";
        EXPECT_FLOAT_EQ(r->startWidth(), 0.3f);
        EXPECT_FLOAT_EQ(r->endWidth(), 0.1f);
        // The cast is null for the top lines, so the shader name is checked only where a Material
        // was assigned.
        auto m = std::dynamic_pointer_cast<Material>(r->material());
        EXPECT_EQ(m != nullptr, i >= before + 2) << "only the bottom lines get the additive material";
        if (m) {
            EXPECT_EQ(m->shaderName(), "Mobile/Particles/Additive");
        }
    }
    engine().runFrames(29);
    // One point after the first step plus 29 more gives the full 30.
    EXPECT_EQ(fx().linesNode->child(before)->GetComponent<LineRenderer>()->positionCount(), 30);
    // Green has no templates, so the call adds no children. The list of curvatures may be left
    // out.
    fx().CreateLineEffects({0, 0, 0}, {{1, 0, 0}}, "_green_");
    EXPECT_EQ(fx().linesNode->childCount(), before + 4);
    // Each line goes by itself: 30 frames drawing, 4 holding, 15 shrinking.
    engine().runFrames(30);
    // Sixty frames have passed since creation, more than the 49 a line lives.
    EXPECT_EQ(fx().linesNode->childCount(), before);
}

TEST_F(EffectComponentsTest, TheScreenFitFactorComparesTheScreensShapeWithTheUiReference) {
    struct Case {
        int w, h;
        float k;
    };
    // The factor is height over width, divided by the reference 1920 / 1080. At 1080 by 2340 the
    // width cancels out and leaves 2340 / 1920, about 1.22. A landscape screen gives about 0.32.
    for (Case c : {Case{1080, 1920, 1}, Case{1080, 2340, 2340.0f / 1920.0f}, Case{1920, 1080, (1080.0f / 1920) / (1920.0f / 1080)}}) {
        Screen::SetResolution(c.w, c.h);
        EXPECT_NEAR(NEffectManager::ScreenFixedK(), c.k, 1e-5f) << c.w << "x" << c.h;
    }
    // The resolution is global, so the reference size is put back for later tests.
    Screen::SetResolution(1080, 1920);
}

// Sets the fields that decide how long a system lasts. The object owns the returned component,
// which callers may adjust further.
ParticleSystem* AddSystem(GameObject* o, bool loop, float duration, float lifetime, float rate, float delay = 0) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.loop = loop;
    ps->main.duration = duration;
    ps->main.startLifetime = lifetime;
    ps->main.startDelay = delay;
    ps->emission.rateOverTime = rate;
    return ps;
}

TEST_F(EffectComponentsTest, AGameEffectFollowsItsUiOwnerAndSwitchesOffWhenTheOwnerFadesOrItsParticlesAreDone) {
    GameObject* owner = GameObject::CreateUI("Button");
    owner->rectTransform()->setAnchoredPosition3D({200, 100, 0});
    auto* group = owner->AddComponent<CanvasGroup>();
    GameObject* o = GameObject::Create("uifx");
    o->SetActive(false);  // set up before its system first plays
    GameObject* child = GameObject::Create("sparks", o->transform());
    AddSystem(child, false, 0.5f, 0.2f, 40);
    auto* g = o->AddComponent<GameEffect>();
    g->Init();
    EXPECT_FALSE(o->activeSelf());
    // Init finds the system on the child, not only on the object itself.
    ASSERT_TRUE(g->m_particleSystem);
    g->SetRate(100);
    g->SetEffectOffset({0, 50, 0});
    g->SetOwner(owner);
    // One hundred UI units make one world unit, and the offset is added first: (200, 100 + 50)
    // becomes (2, 1.5).
    EXPECT_EQ(o->transform()->localPosition(), (Vector3{2, 1.5f, 0})) << "placed at once for a UI owner";
    g->Play();
    engine().step();
    EXPECT_GT(g->m_particleSystem->particleCount(), 0);
    owner->rectTransform()->setAnchoredPosition3D({-100, 0, 0});
    engine().step();
    // The owner's move is picked up on the next step, with the offset still added: (-100, 0 + 50)
    // becomes (-1, 0.5).
    EXPECT_EQ(o->transform()->localPosition(), (Vector3{-1, 0.5f, 0}));
    group->setAlpha(0);
    engine().step();
    EXPECT_FALSE(o->activeSelf()) << "its owner faded out";
    // Hiding also clears the elapsed time, so the next Play starts its limit from zero.
    EXPECT_EQ(g->m_time, 0);

    // The owner must be visible again before Play, or the effect would be switched off on the next
    // step.
    group->setAlpha(1);
    g->Play();
    int frames = 0;
    // The limit of 40 frames keeps an effect that never finishes from hanging the test.
    while (o->activeSelf() && frames < 40) {
        engine().step();
        ++frames;
    }
    // What is left of the half-second cycle (it resumes where it was hidden) plus the last 0.2 s.
    EXPECT_GE(frames, 8);
    EXPECT_LE(frames, 16);
    g->SetTime(0.2f);
    g->Play();
    frames = 0;
    while (o->activeSelf() && frames < 40) {
        engine().step();
        ++frames;
    }
    // 0.2 s is four frames, and the effect switches off in the fifth, before its particles are
    // done.
    EXPECT_EQ(frames, 5) << "its own time limit first";
}

TEST_F(EffectComponentsTest, ParticleSystemLengthIsTheLongestSystemOrMinusOneForALoop) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 5>> systems;  // loop, duration, lifetime, rate, delay
        float length;
    };
    // With a rate, the length is the delay plus the longer of duration and lifetime: 0.25 + 2 =
    // 2.25. Without a rate only the lifetime counts: 0.25 + 0.5 = 0.75. Of two systems the longer
    // wins, and one loop turns the whole result into -1.
    const Case cases[] = {
        {"none", {}, 0},
        {"rate: the longer of duration and lifetime", {{0, 2, 0.5f, 10, 0.25f}}, 2.25f},
        {"bursts only: the lifetime", {{0, 2, 0.5f, 0, 0.25f}}, 0.75f},
        {"the longest of two", {{0, 1, 0.5f, 10, 0}, {0, 0.5f, 3, 10, 0}}, 3},
        {"a loop", {{0, 1, 0.5f, 10, 0}, {1, 1, 1, 10, 0}}, -1},
    };
    for (const Case& c : cases) {
        GameObject* root = GameObject::Create("fx");
        for (size_t i = 0; i < c.systems.size(); ++i) {
            GameObject* o = GameObject::Create("s" + std::to_string(i), root->transform());
            const auto& v = c.systems[i];
            AddSystem(o, v[0] != 0, v[1], v[2], v[3], v[4]);
            // This makes the deciding system inactive in both two-system cases: the one of length
            // 3 and the loop.
            if (i == 1) o->SetActive(false);  // inactive ones count
        }
        GameObject* off = GameObject::Create("off", root->transform());
        // It loops, so if it were counted each case would give -1.
        AddSystem(off, true, 9, 9, 9)->emission.enabled = false;  // not emitting: left out
        EXPECT_FLOAT_EQ(GameEffect::ParticleSystemLength(root->transform()), c.length) << c.name;
        Object::DestroyImmediate(root);
    }
}

TEST_F(EffectComponentsTest, EffectSortOrderAndAPlayersSortOrderReachParticleRenderers) {
    GameObject* o = GameObject::Create("fx");
    o->SetActive(false);
    GameObject* child = GameObject::Create("sparks", o->transform());
    AddSystem(child, true, 1, 1, 10);
    auto* r = child->AddComponent<ParticleSystemRenderer>();
    auto* sort = o->AddComponent<EffectSortOrder>();
    sort->relativeOrder = 2;
    // The order and layer are applied on activation, so the child and its renderer have to exist
    // before this.
    o->SetActive(true);
    // No base order has been set yet, so the relative order stands alone.
    EXPECT_EQ(r->sortingOrder(), 2);
    EXPECT_EQ(child->layer(), 5);
    sort->SetOrder(10);
    // The new base of 10 plus the relative 2.
    EXPECT_EQ(r->sortingOrder(), 12);
    SceneObjectExtension::SetOrder(o, 40);
    // This sets the order directly on the renderers, so the relative 2 is not added.
    EXPECT_EQ(r->sortingOrder(), 40) << "the order every renderer under an effect object gets";
}

TEST_F(EffectComponentsTest, ParticleTexturesComeFromAnAtlasFolderAndChangeTheSharedMaterial) {
    auto shared = std::make_shared<Material>("sparks", "Mobile/Particles/Additive");
    // The object stays inactive until its renderer has the material, because Particle picks up its
    // material from there when it becomes active.
    auto make = [&](const std::string& name) {
        GameObject* o = GameObject::Create(name);
        o->SetActive(false);
        o->AddComponent<ParticleSystemRenderer>()->setMaterial(shared);
        auto* p = o->AddComponent<Particle>();
        o->SetActive(true);
        return p;
    };
    Particle* a = make("a");
    Particle* b = make("b");
    EXPECT_EQ(a->m_Material, shared);
    a->SetParticleTexture("fx", "star");
    // The folder and sprite name are joined into a full asset path, which is what the material
    // stores.
    EXPECT_EQ(shared->GetTexture("_MainTex"), "ResourcesDynamic/ArtRes/Atlas/fx/star.png");
    EXPECT_EQ(b->m_Material->GetTexture("_MainTex"), shared->GetTexture("_MainTex")) << "every object sharing it";
    a->SetParticleTexture("fx", "nope");
    EXPECT_EQ(shared->GetTexture("_MainTex"), "ResourcesDynamic/ArtRes/Atlas/fx/star.png") << "a missing sprite changes nothing";
    EXPECT_EQ(Errors("no texture ResourcesDynamic/ArtRes/Atlas/fx/nope.png"), 1);
    GameObject* bare = GameObject::Create("bare");
    auto* none = bare->AddComponent<Particle>();
    // Without a particle renderer there is no material to take, so the pointer stays null.
    EXPECT_FALSE(none->m_Material);
    none->SetParticleTexture("fx", "star");  // nothing to change, nothing logged
    // The one error is that of the missing sprite, so the call on the bare object added none.
    EXPECT_EQ(Errors("Particle"), 1);
}

}  // namespace
}  // namespace bv::fw::test
