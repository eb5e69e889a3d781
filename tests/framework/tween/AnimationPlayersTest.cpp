// The clip players and the sprite-frame animations on scene objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"
#include "framework/tween/AnimationPlayer.h"
#include "framework/tween/CharacterPlayer.h"
#include "framework/tween/ImageSpriteAnimation.h"
#include "framework/tween/UISpriteFrameAnimation.h"
#include "tests/framework/tween/TweenFixture.h"

namespace bv::fw::test {
namespace {

// Builds a clip that moves localPosition from x = 0 to x = 1. The length is written both as the
// clip's length and as the time of the second key, so the movement ends exactly with the clip.
std::shared_ptr<AnimationClip> Clip(const std::string& name, float length) {
    std::string json = R"({"length": )" + std::to_string(length) +
                       R"(, "curves": [{"property": "localPosition", "keys": [[0, [0, 0, 0]], [)" + std::to_string(length) +
                       R"(, [1, 0, 0]]]}]})";
    return AnimationClip::FromJson(name, nlohmann::json::parse(json));
}

class AnimationPlayers : public TweenTest {
protected:
    // At 0.05 s an engine frame, "attack" lasts 10 frames, "idle" 20 and "hit" 4; the frame counts
    // in the tests follow from these. Automatic play is off so that only the player under test
    // starts a clip.
    void SetUp() override {
        TweenTest::SetUp();
        hero = GameObject::Create("Hero");
        anim = hero->AddComponent<Animation>();
        anim->playAutomatically = false;
        anim->AddClip(Clip("attack", 0.5f), "attack");
        anim->AddClip(Clip("idle", 1), "idle");
        anim->AddClip(Clip("hit", 0.2f), "hit");
    }
    GameObject* hero = nullptr;
    Animation* anim = nullptr;
};

TEST_F(AnimationPlayers, TheEndOfAClipIsReportedOnceWithItsName) {
    auto* player = hero->AddComponent<AnimationPlayer>();
    player->SetOnComplete(LuaCallback({}, Ref("Record")));
    player->PlayOnce("attack");
    EXPECT_FALSE(player->isCalled);
    // This is 1 s, twice the length of "attack", so a repeated report would show up in the record.
    Frames(20);
    EXPECT_EQ(Calls(), "[attack]");
    EXPECT_TRUE(player->isCalled);
    EXPECT_FLOAT_EQ(player->GetAniLength("idle"), 1);
    EXPECT_FLOAT_EQ(player->GetAniLength("none"), 0);
}

TEST_F(AnimationPlayers, AClipThatEndedWithoutACallbackIsReportedToOneSetLater) {
    auto* player = hero->AddComponent<AnimationPlayer>();
    player->PlayOnce("attack");
    // The clip ends about halfway through these frames, so its end has long passed when the
    // callback is set.
    Frames(20);
    EXPECT_EQ(Calls(), "");
    player->SetOnComplete(LuaCallback({}, Ref("Record")));
    Frames(1);
    EXPECT_EQ(Calls(), "[attack]");
}

TEST_F(AnimationPlayers, PlayOnceOfAMissingClipLogsAndChangesNothing) {
    auto* player = hero->AddComponent<AnimationPlayer>();
    player->PlayLoop("idle");
    player->PlayOnce("dance");
    // Asserted rather than expected, because the next line indexes the first log entry.
    ASSERT_EQ(log().count(LogType::Error), 1u);
    EXPECT_NE(log().entries()[0].message.find("Can not find ani: dance"), std::string::npos);
    EXPECT_EQ(player->lastName, "idle");
    EXPECT_TRUE(anim->IsPlaying("idle"));
}

TEST_F(AnimationPlayers, APausedPlayerIgnoresPlayAndSpeedUntilContinue) {
    auto* player = hero->AddComponent<AnimationPlayer>();
    player->PlayLoop("idle");
    player->Pause();
    EXPECT_FLOAT_EQ(anim->State("idle")->speed, 0);
    // All four calls are made while paused and must be dropped, not saved for later. Continue
    // therefore brings the speed back to 1, not to the 3 requested here.
    player->PlayOnce("attack");
    player->Play("attack", 1);
    player->PlayLoop("attack");
    player->SetSpeed(3);
    EXPECT_EQ(player->lastName, "idle");
    EXPECT_FLOAT_EQ(anim->State("idle")->speed, 0);
    player->Continue();
    EXPECT_FLOAT_EQ(anim->State("idle")->speed, 1);
    player->SetSpeed(2);
    EXPECT_FLOAT_EQ(anim->State("idle")->speed, 2);
}

TEST_F(AnimationPlayers, PlayOnceAndStopFinishesTheCurrentPass) {
    auto* player = hero->AddComponent<AnimationPlayer>();
    player->PlayLoop("idle");
    Frames(10);  // 0.5 s into the 1 s loop
    player->PlayOnceAndStop("idle");
    EXPECT_NEAR(anim->State("idle")->time, 0.5f, 1e-4);
    // Half a second of the pass is left, which takes 10 frames; the other two are a margin. A clip
    // still looping would be playing at this point.
    Frames(12);
    EXPECT_FALSE(anim->IsPlaying("idle"));
}

TEST_F(AnimationPlayers, CharactersPlayHitWhenStruckAndGetPlayerAddsOne) {
    // The hero has no player yet, so this call adds a CharacterPlayer. The next call must find
    // that same component instead of adding another.
    CharacterPlayer* player = AnimationPlayer::GetPlayer(hero);
    ASSERT_TRUE(player);
    EXPECT_EQ(CharacterPlayer::GetPlayer(hero), player);
    player->SetOnComplete(LuaCallback({}, Ref("Record")));
    player->OnTriggerEnter(GameObject::Create("Arrow"));
    EXPECT_TRUE(anim->IsPlaying("hit"));
    // The 0.2 s clip needs 4 frames. It has to be over before the second strike, or IsPlaying
    // couldn't show that autoHitted = false suppressed the new hit.
    Frames(10);
    EXPECT_EQ(Calls(), "[hit]");
    player->autoHitted = false;
    player->OnTriggerEnter(GameObject::Create("Arrow"));
    EXPECT_FALSE(anim->IsPlaying("hit"));
}

// All four sprites show the same area of one texture, so only their identity tells them apart.
// IndexOf compares pointers for that reason.
std::vector<std::shared_ptr<Sprite>> Frames4() {
    auto texture = std::make_shared<Texture2D>(4, 4);
    std::vector<std::shared_ptr<Sprite>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(Sprite::Create(texture, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100));
    return frames;
}

// Returns -1 when the image shows none of these sprites, which the recording loops skip.
int IndexOf(const std::vector<std::shared_ptr<Sprite>>& frames, const std::shared_ptr<Sprite>& s) {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] == s) return static_cast<int>(i);
    return -1;
}

TEST_F(AnimationPlayers, ImageSpriteAnimationLoopsFromItsBeginIndex) {
    GameObject* go = GameObject::CreateUI("coin");
    Image* image = go->AddComponent<Image>();
    auto* a = go->AddComponent<ImageSpriteAnimation>();
    auto frames = Frames4();
    a->SpriteFrames = frames;
    a->Duration = 1;  // 0.25 s a frame, five 0.05 s engine frames each
    // The first pass shows 0, 1, 2, 3 and later passes start at 2, giving 2, 3, 2, 3.
    a->LoopBeginIndex = 2;
    std::vector<int> shown;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        int idx = IndexOf(frames, image->sprite());
        // Only changes are recorded, so a sprite held for several engine frames counts once. The
        // 60 frames are 3 s, or about 12 steps of 0.25 s, enough for the 8 entries compared below.
        if (idx >= 0 && (shown.empty() || shown.back() != idx)) shown.push_back(idx);
    }
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 8), (std::vector<int>{0, 1, 2, 3, 2, 3, 2, 3}));
    a->Loop = false;
    a->Restart();
    Frames(40);
    EXPECT_FALSE(a->IsPlaying());
    // When this player finishes without looping, the image is back on the first sprite rather than
    // the last.
    EXPECT_EQ(IndexOf(frames, image->sprite()), 0);
}

TEST_F(AnimationPlayers, UISpriteFrameAnimationRunsBackwardsAndWraps) {
    GameObject* go = GameObject::CreateUI("spinner");
    Image* image = go->AddComponent<Image>();
    auto* a = go->AddComponent<UISpriteFrameAnimation>();
    auto frames = Frames4();
    frames.pop_back();  // three frames
    a->SpriteFrames = frames;
    // Five sprites a second is 0.2 s each, or four engine frames. The 20 frames recorded below
    // cover about five steps, enough to see 2, 1, 0 and the wrap back to 2.
    a->FPS = 5;
    a->Loop = true;
    Frames(1);  // its first frame sets IsPlaying from AutoPlay
    a->PlayReverse();
    std::vector<int> shown;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        int idx = IndexOf(frames, image->sprite());
        if (idx >= 0 && (shown.empty() || shown.back() != idx)) shown.push_back(idx);
    }
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), (std::vector<int>{2, 1, 0, 2}));
    // Turning the loop off and restarting gives one forward pass. Three sprites need about 12
    // engine frames, so 20 are enough for it to end by itself.
    a->Loop = false;
    a->Stop();
    a->Play();
    Frames(20);
    EXPECT_FALSE(a->IsPlaying);
    EXPECT_EQ(IndexOf(frames, image->sprite()), 2);  // stops on the last frame
}

}  // namespace
}  // namespace bv::fw::test
