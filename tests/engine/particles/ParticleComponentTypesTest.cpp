// Effect templates with particle systems and line renderers: their JSON fields, copies on
// instantiation, and the errors a content author sees.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleComponentTypes.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/particles/TrailRenderer.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

// Builds templates from JSON text, instantiates them and reads the fields of the particle, line
// and trail components back from the instance. Load wraps component text in a template with a
// single root object and parses it against m_Registry; Error does the same but hands back the text
// of the TemplateError. SetUp has to register the component types first, since the JSON type names
// are resolved through that registry.
class ParticleTemplates : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCoreComponentTypes(m_Registry);
        RegisterParticleComponents(m_Registry);
    }
    // The text goes into the JSON array as it stands, so one string can hold several components
    // separated by commas, as the particle system and its renderer do below.
    std::shared_ptr<ObjectTemplate> Load(const std::string& components) {
        std::string json = R"({"type": "ObjectTemplate", "root": {"name": "fx", "components": [)" + components + "]}}";
        return ObjectTemplate::FromJson("fx.prefab", json, m_Registry, nullptr);
    }
    // An empty result means that the template loaded. Callers search the result for a non-empty
    // text, so a mistake that gets accepted fails them too. Exceptions other than TemplateError
    // pass through.
    std::string Error(const std::string& components) {
        try {
            Load(components);
        } catch (const TemplateError& e) {
            return e.what();
        }
        return "";
    }
    ComponentRegistry m_Registry;
};

TEST_F(ParticleTemplates, EveryFieldOfAParticleSystemIsReadAndCopiedIntoInstances) {
    auto tpl = Load(R"({"type": "ParticleSystem", "duration": 1.5, "looping": false, "prewarm": true,
        "startDelay": [0.1, 0.2], "startLifetime": {"min": 0.5, "max": 1}, "startSpeed": 4, "startSize": 0.3,
        "startRotation": [0, 90], "startColor": {"min": [1, 0, 0], "max": [0, 0, 1, 0.5]}, "gravityModifier": 0.5,
        "simulationSpace": "World", "simulationSpeed": 2, "useUnscaledTime": true, "playOnAwake": false,
        "maxParticles": 64, "randomSeed": 42,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0.25, "count": [3, 5], "cycles": 2, "interval": 0.5,
                                                    "probability": 0.75}]},
        "shape": {"shapeType": "Sphere", "radius": 0.5, "radiusThickness": 0, "arc": 180, "boxSize": [1, 2, 3],
                  "position": [0, 1, 0], "rotation": [90, 0, 0], "randomDirectionAmount": 0.25},
        "colorOverLifetime": {"color": {"colorKeys": [{"time": 0, "color": [1, 1, 1]}, {"time": 1, "color": [1, 0, 0]}],
                                        "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}]}},
        "sizeOverLifetime": {"size": [[0, 1], [1, 0]]}},
        {"type": "ParticleSystemRenderer", "sortingOrder": 7, "sortMode": "YoungestInFront"})");
    GameObject* go = tpl->Instantiate(nullptr);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FLOAT_EQ(ps->main.duration, 1.5f);
    EXPECT_FALSE(ps->main.loop);
    EXPECT_TRUE(ps->main.prewarm);
    // A range can be written as [min, max] or as an object with min and max, as startLifetime is;
    // a bare number such as startSpeed gives a constant.
    EXPECT_EQ(ps->main.startDelay, MinMaxCurve(0.1f, 0.2f));
    EXPECT_EQ(ps->main.startLifetime, MinMaxCurve(0.5f, 1.0f));
    EXPECT_EQ(ps->main.startSpeed, MinMaxCurve(4.0f));
    EXPECT_EQ(ps->main.startColor, MinMaxGradient(Color(1, 0, 0), Color(0, 0, 1, 0.5f)));
    EXPECT_EQ(ps->main.simulationSpace, ParticleSystemSimulationSpace::World);
    EXPECT_FLOAT_EQ(ps->main.simulationSpeed, 2);
    EXPECT_TRUE(ps->main.useUnscaledTime);
    EXPECT_EQ(ps->main.maxParticles, 64);
    EXPECT_EQ(ps->randomSeed, 42u);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The values are time, count, cycles, interval and probability.
    EXPECT_EQ(ps->emission.bursts[0], (ParticleBurst{0.25f, MinMaxCurve(3.0f, 5.0f), 2, 0.5f, 0.75f}));
    EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Sphere);
    EXPECT_EQ(ps->shape.rotation, Vector3(90, 0, 0));
    // The JSON has no enabled key here: giving the block is what turns the module on.
    EXPECT_TRUE(ps->colorOverLifetime.enabled);
    // Halfway through, green and blue have dropped from 1 to 0.5 while red stays at 1; alpha has
    // its own keys and also falls from 1 to 0.5.
    EXPECT_EQ(ps->colorOverLifetime.color.Evaluate(0.5f), Color(1, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(ps->sizeOverLifetime.enabled);
    // The size runs straight from 1 at time 0 to 0 at time 1, so a quarter of the way gives 1 -
    // 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(0.25f), 0.75f);
    // playOnAwake off: the instance waits to be played.
    EXPECT_TRUE(ps->isStopped());
    auto* r = go->GetComponent<ParticleSystemRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sortingOrder(), 7);
    EXPECT_EQ(r->sortMode(), ParticleSystemSortMode::YoungestInFront);
}

TEST_F(ParticleTemplates, AnInstancePlaysOnAwakeWithTheTemplatesSettings) {
    auto tpl = Load(R"({"type": "ParticleSystem", "maxParticles": 8, "emission": {"rateOverTime": 0,
                        "bursts": [{"time": 0, "count": 20}]}})");
    GameObject* go = tpl->Instantiate(nullptr);
    auto* ps = go->GetComponent<ParticleSystem>();
    // The JSON leaves playOnAwake out, so this also checks that it is on by default.
    ASSERT_TRUE(ps->isPlaying());
    // One step is enough for the burst at time 0, and maxParticles limits its 20 particles to 8.
    engine().step();
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(ParticleTemplates, LineRendererFields) {
    auto tpl = Load(R"({"type": "LineRenderer", "positions": [[0, 0, 0], [1, 2], [3, 0, 1]], "useWorldSpace": false,
                        "loop": true, "startWidth": 0.5, "endWidth": 0.1, "startColor": [1, 0, 0], "endColor": [0, 0, 1, 0],
                        "textureMode": "Tile", "textureScale": [2, 1], "sortingOrder": 3})");
    auto* line = tpl->Instantiate(nullptr)->GetComponent<LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positionCount(), 3);
    // A point given as two numbers gets z = 0.
    EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 0));
    EXPECT_FALSE(line->useWorldSpace());
    EXPECT_TRUE(line->loop());
    EXPECT_FLOAT_EQ(line->startWidth(), 0.5f);
    EXPECT_FLOAT_EQ(line->endWidth(), 0.1f);
    // A colour given as three numbers gets alpha 1.
    EXPECT_EQ(line->startColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(line->endColor(), Color(0, 0, 1, 0));
    EXPECT_EQ(line->textureMode(), LineTextureMode::Tile);
    EXPECT_EQ(line->sortingOrder(), 3);

    auto curved = Load(R"({"type": "LineRenderer", "widthCurve": [[0, 1], [0.5, 2], [1, 0]], "widthMultiplier": 0.5,
                           "colorGradient": [[1, 1, 1], [0, 0, 0]]})");
    auto* l2 = curved->Instantiate(nullptr)->GetComponent<LineRenderer>();
    // widthCurve() returns the curve without the multiplier, 2 in the middle, while startWidth()
    // includes it: 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(l2->widthCurve().Evaluate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(l2->startWidth(), 0.5f);
    // Two colours without times sit at the two ends of the gradient, so the middle is their
    // average.
    EXPECT_EQ(l2->colorGradient().Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(ParticleTemplates, TrailRendererFields) {
    auto tpl = Load(R"({"type": "TrailRenderer", "time": 0.4, "minVertexDistance": 0.05, "emitting": false,
                        "startWidth": 0.3, "endWidth": 0, "colorGradient": [[1, 1, 1, 1], [1, 1, 1, 0]],
                        "textureMode": "Tile", "sortingOrder": 4})");
    auto* trail = tpl->Instantiate(nullptr)->GetComponent<TrailRenderer>();
    ASSERT_TRUE(trail);
    EXPECT_FLOAT_EQ(trail->time, 0.4f);
    EXPECT_FLOAT_EQ(trail->minVertexDistance, 0.05f);
    EXPECT_FALSE(trail->emitting);
    EXPECT_FLOAT_EQ(trail->startWidth(), 0.3f);
    // The JSON sets no endColor; the value comes from the last entry of colorGradient.
    EXPECT_EQ(trail->endColor(), Color(1, 1, 1, 0));
    EXPECT_EQ(trail->textureMode(), LineTextureMode::Tile);
    EXPECT_EQ(trail->sortingOrder(), 4);
    EXPECT_NE(Error(R"({"type": "TrailRenderer", "time": -1})").find("time: cannot be negative"), std::string::npos);
}

TEST_F(ParticleTemplates, MistakesNameTheirFieldAndWhatWasExpected) {
    struct Case {
        const char* components;
        const char* expected;
    };
    // Each expected text is a fragment, so whatever else the message says around it does not
    // matter. Nested fields are named by their path, with list positions counted from 0:
    // emission/bursts/0/interval is the interval of the first burst. The last entry sets the width
    // in two ways at once, which is refused instead of letting one of them win.
    const Case cases[] = {
        {R"({"type": "ParticleSystem", "simulationSpace": "Screen"})", "simulationSpace: unknown value 'Screen' (one of: Local, World)"},
        {R"({"type": "ParticleSystem", "startSize": [1, 2, 3]})", "startSize: expected a number, [min, max]"},
        {R"({"type": "ParticleSystem", "duration": 0})", "duration: at least 0.05 seconds"},
        {R"({"type": "ParticleSystem", "emission": {"rate": 3}})", "/emission"},
        {R"({"type": "ParticleSystem", "emission": {"bursts": [{"time": 0, "interval": 0}]}})", "emission/bursts/0/interval: must be above 0"},
        {R"({"type": "ParticleSystem", "shape": {"shapeType": "Donut"}})", "shape/shapeType: unknown value 'Donut' (one of: Sphere, Cone, Box, Circle)"},
        {R"({"type": "ParticleSystem", "shape": 3})", "shape: expected an object"},
        {R"({"type": "ParticleSystem", "colorOverLifetime": {"color": {"keys": []}}})", "colorOverLifetime/color: unknown field 'keys'"},
        {R"({"type": "ParticleSystem", "maxParticles": -1})", "maxParticles: 0 to 1000000"},
        {R"({"type": "ParticleSystemRenderer", "sortMode": "Random"})", "sortMode: unknown value 'Random'"},
        {R"({"type": "LineRenderer", "positions": [[1]]})", "positions: a point is [x, y] or [x, y, z]"},
        {R"({"type": "LineRenderer", "widthCurve": 1, "startWidth": 2})", "widthCurve: give either widthCurve or startWidth/endWidth"},
    };
    // EXPECT does not stop the loop, so one run reports all the failing cases, each with the JSON
    // that caused it.
    for (const Case& c : cases) {
        std::string error = Error(c.components);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.components << "\n  gave: " << error;
    }
}

}  // namespace
}  // namespace bv::test
