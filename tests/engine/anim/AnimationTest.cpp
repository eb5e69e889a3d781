// Clips sampled at and between keys under every wrap mode, events fired once per pass, crossfades,
// and clip content refused with its path and reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

// The default name matters to the error test, which expects messages to begin with "Walk.anim:".
std::shared_ptr<AnimationClip> Clip(const std::string& json, const std::string& name = "Walk.anim") {
    return AnimationClip::FromJson(name, nlohmann::json::parse(json));
}

// The position rises to (0, 2, 0) at 0.5, then moves to (4, 0, 0) at 1, so 0.75 lies half way at
// (2, 1, 0). The second curve addresses the child object by its name, and its value switches at
// the key instead of blending. The two events sit at 0.25 and 0.75, away from the keys, with
// different strings so that their order can be checked.
const char* kBob = R"({"length": 1, "curves": [
    {"property": "localPosition", "keys": [[0, [0, 0, 0]], [0.5, [0, 2, 0]], [1, [4, 0, 0]]]},
    {"path": "Flag", "property": "active", "keys": [[0, true], [0.5, false]]}],
  "events": [{"time": 0.25, "function": "Step", "string": "left"}, {"time": 0.75, "function": "Step", "string": "right"}]})";

// Each test gets a fresh hero with a child named as the curve path in kBob expects. Automatic play
// is off, so the clip moves only when a test steps or samples it. The listener appends every event
// string to events, which is not cleared within a test, so expectations there are cumulative.
class Animations : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hero = GameObject::Create("Hero");
        flag = GameObject::Create("Flag", hero->transform());
        anim = hero->AddComponent<Animation>();
        anim->playAutomatically = false;
        anim->AddClip(Clip(kBob), "bob");
        anim->AddEventListener([this](const AnimationEvent& e) { events.push_back(e.stringParameter); });
    }
    Vector3 pos() const { return hero->transform()->localPosition(); }
    GameObject* hero = nullptr;
    GameObject* flag = nullptr;
    Animation* anim = nullptr;
    std::vector<std::string> events;
};

TEST_F(Animations, SamplesAtAndBetweenKeys) {
    struct Case {
        float time;
        Vector3 want;
        bool flagActive;
    };
    const std::vector<Case> cases = {
        {0, {0, 0, 0}, true}, {0.25f, {0, 1, 0}, true}, {0.5f, {0, 2, 0}, false}, {0.75f, {2, 1, 0}, false}, {1, {4, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Stopping first keeps the previous case from leaking into this one. The time is then set
        // by hand and Sample() applies the pose without advancing. Time 1 lies exactly on the
        // clip's end, and ClampForever makes it read as the last key.
        anim->Stop();
        ASSERT_TRUE(anim->Play("bob"));
        anim->State("bob")->wrapMode = WrapMode::ClampForever;
        anim->State("bob")->time = c.time;
        anim->Sample();
        EXPECT_TRUE((pos() == c.want)) << c.time << ": " << pos().x << "," << pos().y;
        EXPECT_EQ(flag->activeSelf(), c.flagActive) << c.time;
    }
}

TEST_F(Animations, WrapModesDecideWhatHappensPastTheEnd) {
    struct Case {
        WrapMode mode;
        float at;
        Vector3 want;
        bool playing;
    };
    // The clip is 1 s long, so 1.25 is a quarter past the end. Loop wraps it to 0.25, giving (0,
    // 1, 0); PingPong runs back to 0.75, giving (2, 1, 0), and 1.75 runs back to 0.25. Once and
    // ClampForever both show the last key, and differ only in whether the clip still counts as
    // playing.
    const std::vector<Case> cases = {
        {WrapMode::Once, 1.25f, {4, 0, 0}, false},  {WrapMode::ClampForever, 1.25f, {4, 0, 0}, true},
        {WrapMode::Loop, 1.25f, {0, 1, 0}, true},   {WrapMode::PingPong, 1.25f, {2, 1, 0}, true},
        {WrapMode::PingPong, 1.75f, {0, 1, 0}, true},
    };
    for (const Case& c : cases) {
        anim->Stop();
        anim->State("bob")->wrapMode = c.mode;
        anim->Play("bob");
        anim->Step(c.at);
        EXPECT_TRUE((pos() == c.want)) << WrapModeName(c.mode) << " " << c.at << ": " << pos().x << "," << pos().y;
        EXPECT_EQ(anim->IsPlaying("bob"), c.playing) << WrapModeName(c.mode);
    }
}

TEST_F(Animations, EventsFireOnceWhenAFrameSpansThem) {
    anim->State("bob")->wrapMode = WrapMode::Loop;
    anim->Play("bob");
    anim->Step(0.2f);
    EXPECT_TRUE(events.empty());
    anim->Step(0.1f);  // passes 0.25
    EXPECT_EQ(events, (std::vector<std::string>{"left"}));
    // This goes from 0.3 to 0.4, where no event lies; a second "left" would mean the one at 0.25
    // had been fired again.
    anim->Step(0.1f);
    EXPECT_EQ(events.size(), 1u);
    anim->Step(1.5f);  // 0.4 to 1.9: right, then a whole loop's left and right
    EXPECT_EQ(events, (std::vector<std::string>{"left", "right", "left", "right"}));
}

TEST_F(Animations, SpeedAndNormalizedTime) {
    anim->State("bob")->wrapMode = WrapMode::ClampForever;
    anim->State("bob")->speed = 2;
    anim->Play("bob");
    // At speed 2 a step of 0.25 s advances the clip by 0.5 s. With a length of 1 that is also the
    // normalized time, and it lands on the middle key.
    anim->Step(0.25f);
    EXPECT_NEAR(anim->State("bob")->normalizedTime(), 0.5f, 1e-6);
    EXPECT_TRUE((pos() == Vector3{0, 2, 0}));
}

TEST_F(Animations, CrossFadeBlendsThenHandsOver) {
    // Both keys hold x at 10, so the blended x depends only on the fade weight and not on how far
    // this clip has played.
    anim->AddClip(Clip(R"({"length": 1, "curves": [{"property": "localPosition", "keys": [[0, [10, 0, 0]], [1, [10, 0, 0]]]}]})"), "still");
    anim->State("bob")->wrapMode = WrapMode::ClampForever;
    anim->State("still")->wrapMode = WrapMode::ClampForever;
    anim->Play("bob");
    anim->Step(1);  // at (4, 0, 0)
    anim->CrossFade("still", 0.5f);
    anim->Step(0.25f);  // half way: (4 + 10) / 2
    EXPECT_NEAR(pos().x, 7, 1e-4);
    // The total is now 0.75 s, past the 0.5 s fade. Both clips clamp forever, so "bob" can only
    // have stopped because the fade finished, not because it ran out.
    anim->Step(0.5f);
    EXPECT_NEAR(pos().x, 10, 1e-4);
    EXPECT_FALSE(anim->IsPlaying("bob"));
    EXPECT_TRUE(anim->IsPlaying("still"));
}

TEST_F(Animations, TheEngineStepsThemAndPlaysTheDefaultClip) {
    anim->clip = anim->GetClip("bob");
    anim->playAutomatically = true;
    GameObject* other = GameObject::Create("Other");
    auto* a = other->AddComponent<Animation>();
    a->clip = Clip(kBob);
    // Nothing here calls Play or Step on the other object; the frames alone must start its clip
    // and bring it to the key at 0.5, where y is 2. The tolerance leaves room for rounding over 15
    // added frame times.
    engine().runFrames(15);  // 0.5 s of 1/30 s frames
    EXPECT_NEAR(other->transform()->localPosition().y, 2, 1e-3);
}

TEST(AnimationClipJson, BadContentIsRefusedWithPathAndReason) {
    struct Case {
        const char* json;
        const char* want;
    };
    // A path such as curves[0].keys[1][0] means the first curve, its second key and that key's
    // time; a final [1] means the key's value. Each expected text is searched for as a substring,
    // so only the first case needs to spell out the clip name.
    const Case cases[] = {
        {R"({"curves": [{"property": "position", "keys": [[0, [0, 0, 0]]]}]})", "Walk.anim: curves[0].property: unknown property 'position'"},
        {R"({"curves": [{"property": "localScale", "keys": [[0, [1, 1]]]}]})", "curves[0].keys[0][1]: expected 3 numbers"},
        {R"({"curves": [{"property": "localScale", "keys": [[1, [1, 1, 1]], [0.5, [1, 1, 1]]]}]})", "curves[0].keys[1][0]: keys must be in time order"},
        {R"({"curves": [{"property": "localScale", "keys": [[-1, [1, 1, 1]]]}]})", "curves[0].keys[0][0]: a key time cannot be negative"},
        {R"({"curves": [{"property": "localScale", "keys": []}]})", "curves[0].keys: expected a non-empty array"},
        {R"({"length": -1})", "$.length: a clip length cannot be negative"},
        {R"({"length": 0.5, "curves": [{"property": "active", "keys": [[1, true]]}]})", "$.length: keys or events lie past"},
        {R"({"wrapMode": 3})", "$.wrapMode: wrap mode is 0, 1, 2, 4 or 8"},
        {R"({"wrapMode": "Bounce"})", "$.wrapMode: unknown wrap mode 'Bounce'"},
        {R"({"events": [{"time": 0.1}]})", "events[0]: expected"},
        {R"({"speed": 1})", "$.speed: unknown field"},
        {R"({"curves": [{"property": "color", "keys": [[0, [1, 0, "x"]]]}]})", "curves[0].keys[0][1]: expected a number"},
    };
    for (const Case& c : cases) {
        // If a bad clip is accepted, this text stays in place and the failure message says so.
        std::string error = "no error";
        try {
            Clip(c.json);
        } catch (const AnimationClipError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.want), std::string::npos) << error;
    }
    // Text that is not JSON at all must surface as the same error type, not as the parser's own
    // exception.
    EXPECT_THROW(AnimationClip::FromBytes("Broken.anim", {'{', 'x'}), AnimationClipError);
}

}  // namespace
}  // namespace bv::test
