// The tween components on scene objects, driven by the engine's frames.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "framework/tween/TweenBulletParabolicPosition.h"
#include "framework/tween/TweenHumanRun.h"
#include "framework/tween/TweenJump.h"
#include "framework/tween/TweenPosition.h"
#include "tests/framework/tween/TweenFixture.h"

namespace bv::fw::test {
namespace {

// Durations in these tests turn into frames at 0.05 s each, so 0.5 s is 10 frames. The tests run a
// few frames more than a tween needs, so that its completion surely falls inside the run.
class TweenComponents : public TweenTest {};

// Fills the fields first and calls Restart last, so the returned tween is already playing with
// them. A test that changes a field afterwards, such as delay, has to call Restart again.
TweenPosition* MakeMove(Vector3 from, Vector3 to, float duration, int loops, int loopType) {
    auto* t = GameObject::Create("mover")->AddComponent<TweenPosition>();
    t->from = from;
    t->to = to;
    t->duration = duration;
    t->loop = loops;
    t->loopType = loopType;
    t->Restart();
    return t;
}

// Two loops of 0.5 s take 20 of the 25 frames. The second loop runs back from 10 to 0, so writing
// `to` on completion would put the object at 10 and fail the check.
TEST_F(TweenComponents, AYoyoTwiceEndsBackAtTheStartNotSnappedToTheEnd) {
    TweenPosition* t = MakeMove({0, 0, 0}, {10, 0, 0}, 0.5f, 2, 1);
    t->SetOnComplete(Callback());
    Frames(25);
    EXPECT_NEAR(t->transform()->localPosition().x, 0, 1e-4);
    EXPECT_EQ(Calls(), "[]");
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(TweenComponents, RestartLoopsSnapToTheEndAndTheDelayHoldsTheStart) {
    TweenPosition* t = MakeMove({1, 0, 0}, {5, 0, 0}, 0.5f, 0, 0);
    t->delay = 0.25f;
    // The second Restart is what brings in the delay: the one in MakeMove ran before it was set.
    // Waiting and moving take 0.25 + 0.5 = 0.75 s, and the test runs 23 frames, 1.15 s.
    t->Restart();
    Frames(3);  // 0.15 s: waiting
    EXPECT_NEAR(t->transform()->localPosition().x, 1, 1e-5);
    EXPECT_TRUE(t->isPlaying());
    Frames(20);
    EXPECT_FLOAT_EQ(t->transform()->localPosition().x, 5);
}

TEST_F(TweenComponents, ACallbackReplacedFromItsOwnCallWaitsUntilTheNextCompletion) {
    TweenPosition* t = MakeMove({0, 0, 0}, {1, 0, 0}, 0.1f, 0, 0);
    // The script replaces its callback from inside it.
    TweenLuaCallback first = Callback();
    t->SetOnComplete(first);
    // This handler calls the component's OnComplete itself, so the script callback still runs, and
    // then swaps the callback while that completion is still being handled. The replaced one must
    // therefore stay valid in readyToReleaseCallback. The next completion calls Second and leaves
    // that list empty.
    t->tweener.OnComplete([t, this] {
        t->OnComplete();
        t->SetOnComplete(Callback("Second"));
    });
    Frames(4);
    EXPECT_EQ(Calls(), "[]");
    ASSERT_EQ(t->readyToReleaseCallback.size(), 1u);
    EXPECT_TRUE(t->readyToReleaseCallback[0].IsValid());  // not released yet
    t->Restart();
    Frames(4);
    EXPECT_EQ(Calls(), "[]<second>");
    EXPECT_TRUE(t->readyToReleaseCallback.empty());
}

// The tween is 0.2 s in when it is paused. Playing backwards from there needs about as long, so 30
// frames are ample to reach position 0, where both the object and the tween's own time must stand.
TEST_F(TweenComponents, PauseTogglePauseAndPlayBackwardsDriveTheEngineTween) {
    TweenPosition* t = MakeMove({0, 0, 0}, {10, 0, 0}, 1, 0, 0);
    Frames(4);
    t->Pause();
    float held = t->transform()->localPosition().x;
    Frames(4);
    EXPECT_FLOAT_EQ(t->transform()->localPosition().x, held);
    EXPECT_FALSE(t->isPlaying());
    t->TogglePause();
    EXPECT_TRUE(t->isPlaying());
    t->PlayBackwards();
    Frames(30);
    EXPECT_NEAR(t->transform()->localPosition().x, 0, 1e-4);
    EXPECT_NEAR(t->tweenPosition(), 0, 1e-5);
}

TEST_F(TweenComponents, DestroyingTheComponentKillsItsTweenAndReleasesItsCallbacks) {
    TweenPosition* t = MakeMove({0, 0, 0}, {10, 0, 0}, 1, 0, 0);
    t->SetOnComplete(Callback());
    // The handle is copied out because the component goes away with its object, and the test still
    // has to ask whether the tween is active. The 30 frames outlast the 1 s duration, so a
    // surviving tween would have completed and left a mark in Calls.
    Tweener tween = t->tweener;
    GameObject* go = t->gameObject();
    Object::Destroy(go);
    Frames(30);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(Calls(), "");
}

TEST_F(TweenComponents, HumanRunDropsTheHipByTheLegSwingAndSettlesUpright) {
    auto* run = GameObject::Create("runner")->AddComponent<TweenHumanRun>();
    run->from = {0, 0, 0};
    run->to = {10, 0, 0};
    run->duration = 1;
    run->legLength = 2;
    run->stepAngle = 45;
    run->Restart();
    float lowest = 0;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        lowest = std::min(lowest, run->transform()->localPosition().y);
        // Brings the angle from 0 to 360 into -180 to 180, so that a lean of 359 degrees counts as
        // -1 and not as a huge sway.
        float sway = run->transform()->localEulerAngles().z;
        if (sway > 180) sway -= 360;
        EXPECT_LE(std::fabs(sway), 2.0f + 1e-3f);
    }
    // The legs swing half of stepAngle to either side. A leg of length 2 at 22.5 degrees reaches 2
    // * cos(22.5) = 1.848 down, so the hip sinks by about 0.152.
    EXPECT_NEAR(lowest, -2 * (1 - std::cos(22.5 * M_PI / 180)), 0.01);
    Frames(4);  // 0.2 s after completion: settled
    EXPECT_NEAR(run->curStepAngle, 0, 1e-4);
    EXPECT_NEAR(run->curRotAngle, 2, 1e-4);
    float z = run->transform()->localEulerAngles().z;
    EXPECT_NEAR(std::fabs(z > 180 ? z - 360 : z), 0, 1e-3);
    EXPECT_NEAR(run->transform()->localPosition().x, 10, 1e-4);
}

TEST_F(TweenComponents, AJumpLandsOnItsTargetAndIgnoresPause) {
    auto* jump = GameObject::Create("jumper")->AddComponent<TweenJump>();
    jump->from = {0, 0, 0};
    jump->to = {4, 0, 0};
    jump->height = 2;
    jump->duration = 0.5f;
    // The jump is started with InitTween and Play, not Restart, and takes its callback after it
    // has begun.
    jump->InitTween();
    jump->Play();
    jump->SetOnComplete(Callback());
    Frames(3);
    jump->Pause();  // looks at the empty main tween
    float y = jump->transform()->localPosition().y;
    EXPECT_GT(y, 0.5f);
    // Together with the first 3 frames this makes 0.65 s, past the 0.5 s duration. Landing on the
    // target proves that Pause did not hold the jump.
    Frames(10);
    EXPECT_TRUE((jump->transform()->localPosition() == Vector3{4, 0, 0}));
    EXPECT_EQ(Calls(), "[]");
}

TEST_F(TweenComponents, AParabolicBulletLandsExactlyAfterItsDuration) {
    auto* bullet = GameObject::Create("bullet")->AddComponent<TweenBulletParabolicPosition>();
    bullet->setFrom({0, 0, 0});
    bullet->to = {10, 0, 0};
    bullet->duration = 1;
    bullet->g = -10;
    bullet->SetOnComplete(Callback());
    bullet->Restart();
    // The speed follows from the flight: 10 units in 1 s gives x = 10, and y = 10 * 1 / 2 = 5 is
    // what gravity of -10 uses up by the end, so start and target lie at the same height.
    EXPECT_TRUE((bullet->speed == Vector3{10, 5, 0}));
    // 0.05 s frames, 0.02 s fixed steps: 50 steps make a second, the 51st lands.
    Frames(20);
    EXPECT_TRUE(bullet->isPlaying);
    // A fixed step moves the bullet 10 * 0.02 = 0.2 units, so the tolerance of 0.3 allows for
    // being one step off.
    EXPECT_NEAR(bullet->transform()->localPosition().x, 10, 0.3);
    Frames(1);
    EXPECT_FALSE(bullet->isPlaying);
    EXPECT_TRUE((bullet->transform()->localPosition() == Vector3{10, 0, 0}));
    EXPECT_EQ(Calls(), "[]");
}

}  // namespace
}  // namespace bv::fw::test
