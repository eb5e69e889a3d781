// Loops, delays, callbacks and control operations of single tweens, with time driven by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tweening/Tweens.h"

namespace bv::test {
namespace {

using Journal = std::vector<std::string>;

// Holds the engine, the animated value and a journal of callback names. Comparing the whole
// journal checks the order of callbacks and also that no others fired; tests clear it between
// steps to look at one step at a time.
class TweenLoops : public ::testing::Test {
protected:
    // The tween reads its start from value when it begins, so tests that run several tweens set
    // value again before each. Unless a test sets another ease, the default one applies.
    Tweener floatTween(float end, float duration) { return Tweens::To(&value, end, duration, nullptr, &engine); }
    // Records every callback of t into the journal.
    void record(Tweener& t) {
        // The lambdas capture the fixture, not the handle, so they stay valid after the caller's
        // Tweener is gone.
        t.OnStart([this] { journal.push_back("start"); })
            .OnPlay([this] { journal.push_back("play"); })
            .OnUpdate([this] { journal.push_back("update"); })
            .OnStepComplete([this] { journal.push_back("step"); })
            .OnComplete([this] { journal.push_back("complete"); })
            .OnRewind([this] { journal.push_back("rewind"); })
            .OnPause([this] { journal.push_back("pause"); })
            .OnKill([this] { journal.push_back("kill"); });
    }
    // Passes the same time as scaled and unscaled. A test that needs them to differ calls
    // engine.Update directly.
    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) engine.Update(dt, dt);
    }

    TweenEngine engine;
    float value = 0;
    Journal journal;
};

TEST_F(TweenLoops, ValuesAfterWholeLoopsFollowTheLoopType) {
    struct Case {
        LoopType type;
        int loops;
        float want;
    };
    const std::vector<Case> cases = {
        {LoopType::Yoyo, 1, 10}, {LoopType::Yoyo, 2, 0}, {LoopType::Yoyo, 3, 10}, {LoopType::Yoyo, 4, 0},
        {LoopType::Incremental, 1, 10}, {LoopType::Incremental, 2, 20}, {LoopType::Incremental, 3, 30},
        {LoopType::Restart, 3, 10},
    };
    for (const Case& c : cases) {
        value = 0;
        Tweener t = floatTween(10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        // Four quarter steps per loop plus two more, so the tween is past its end and has been
        // killed by the time it is checked.
        step(0.25f, c.loops * 4 + 2);
        EXPECT_FLOAT_EQ(value, c.want) << LoopTypeName(static_cast<int>(c.type)) << " x" << c.loops;
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenLoops, InsideLoopsYoyoMirrorsTimeAndIncrementalAddsTheChange) {
    value = 0;
    Tweener yoyo = floatTween(10, 1).SetEase(Ease::InQuad).SetLoops(4, LoopType::Yoyo);
    step(1.25f);  // second leg, 0.25 in: mirrored time 0.75
    // Yoyo mirrors the time before easing: 0.75² · 10 = 5.625. Easing the way back afresh would
    // give 10 · (1 - 0.0625) = 9.375 instead.
    EXPECT_NEAR(value, 10 * 0.75f * 0.75f, 1e-5);
    yoyo.Kill();
    value = 0;
    floatTween(10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // Two finished loops add 20, and half of the third adds 5.
    step(2.5f);
    EXPECT_NEAR(value, 25, 1e-5);
}

TEST_F(TweenLoops, AtAnExactBoundaryRestartShowsTheFinishedLegAndIncrementalTheCount) {
    Tweener restart = floatTween(10, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Restart);
    // Steps of 0.5 are exact in float, so time lands on the loop end itself. The finished loop is
    // counted, yet position stays at 1 and does not wrap to 0 until time moves on.
    step(0.5f, 2);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FLOAT_EQ(restart.Position(), 1);
    EXPECT_EQ(restart.CompletedLoops(), 1);
    step(0.25f);
    EXPECT_NEAR(value, 2.5f, 1e-5);
    EXPECT_EQ(restart.CompletedLoops(), 1);
    restart.Kill();
    float inc = 0;
    Tweens::To(&inc, 10, 1, nullptr, &engine).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // Two whole loops must show 20. An extra count at the boundary would show 30, a missing one
    // 10.
    step(0.5f, 4);
    EXPECT_FLOAT_EQ(inc, 20);
}

TEST_F(TweenLoops, AFullRunFiresTheCallbacksInTheirOrderAndKillsAtTheEndOfTheUpdate) {
    Tweener t = floatTween(1, 1).SetLoops(2);
    record(t);
    // Time stands at 0.5, 1.25 and 2.25 s after the three steps. The second crosses the first loop
    // end and the third passes the finish at 2 s, so complete and kill arrive in the same update.
    step(0.5f);
    EXPECT_EQ(journal, (Journal{"start", "play", "update"}));
    journal.clear();
    step(0.75f);
    EXPECT_EQ(journal, (Journal{"update", "step"}));
    journal.clear();
    step(1.0f);
    EXPECT_EQ(journal, (Journal{"update", "step", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenLoops, OneLongFrameFiresStepCompleteForEveryLoopEndCrossed) {
    Tweener t = floatTween(1, 1).SetLoops(4);
    int steps = 0, completes = 0;
    t.OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
    step(2.5f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 0);
    // Time stops at the end of the fourth loop, so the surplus adds no steps: two more make four,
    // and complete fires once.
    step(10.0f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenLoops, EndlessLoopsNeverCompleteAndCountEveryLoopEnd) {
    Tweener t = floatTween(1, 1).SetLoops(-1);
    int steps = 0, completes = 0, kills = 0;
    t.OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    step(5.5f);
    EXPECT_EQ(steps, 5);
    step(100.0f);
    EXPECT_EQ(steps, 105);
    EXPECT_TRUE(t.IsActive());
    // An endless tween has infinite length, so its elapsed share reads 0 however long it has run.
    EXPECT_TRUE(std::isinf(t.Duration()));
    EXPECT_FLOAT_EQ(t.ElapsedPercentage(), 0);
    t.Complete();  // nothing to complete
    EXPECT_TRUE(t.IsActive());
    // Even with true passed, no complete callback fires, because there is no last loop to reach.
    t.Kill(true);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLoops, LoopCountsBelowMinusOneAreEndlessAndZeroIsOnce) {
    Tweener endless = floatTween(1, 1).SetLoops(-7);
    Tweener once = Tweens::To(&value, 1, 1, nullptr, &engine).SetLoops(0);
    // Counts are normalised when set: -7 is stored as -1 and 0 as 1, and Loops returns the stored
    // number.
    EXPECT_EQ(endless.Loops(), -1);
    EXPECT_EQ(once.Loops(), 1);
}

TEST_F(TweenLoops, DelayHoldsTheValueAndCountsAsPlaying) {
    value = 5;
    Tweener t = floatTween(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    record(t);
    step(0.25f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_FLOAT_EQ(value, 5);
    // Not even start fires during the delay. The next step ends at 0.75 s, 0.25 s past it, so
    // value is 5 + 5 · 0.25 = 6.25.
    EXPECT_TRUE(journal.empty());
    step(0.5f);  // 0.25 past the delay
    EXPECT_EQ(journal, (Journal{"start", "play", "update"}));
    EXPECT_NEAR(value, 5 + 5 * 0.25f, 1e-5);
    // Loops and delay are fixed once the tween advanced.
    t.SetDelay(3).SetLoops(5);
    EXPECT_FLOAT_EQ(t.Delay(), 0.5f);
    EXPECT_EQ(t.Loops(), 1);
}

TEST_F(TweenLoops, TheStartValueIsReadWhenTheDelayEndsNotAtCreation) {
    value = 0;
    floatTween(10, 1).SetEase(Ease::Linear).SetDelay(1);
    value = 4;  // changed during the delay
    step(1.5f);
    // Half way from 4 to 10. A start read at creation would give 5.
    EXPECT_NEAR(value, 7, 1e-5);
}

TEST_F(TweenLoops, RelativeAndFromTweens) {
    value = 3;
    // The end becomes an offset from the start value, 3 + 2 = 5.
    floatTween(2, 1).SetEase(Ease::Linear).SetRelative();
    step(1);
    EXPECT_FLOAT_EQ(value, 5);
    value = 3;
    floatTween(10, 1).SetEase(Ease::Linear).From();
    step(0.5f);
    EXPECT_NEAR(value, 6.5f, 1e-5);  // from 10 back to 3
    step(1);
    EXPECT_FLOAT_EQ(value, 3);
    value = 3;
    // With true the given number is an offset as well: the tween starts at 3 + 2 = 5 and returns
    // to 3. A tiny first step shows the value close to that start.
    floatTween(2, 1).SetEase(Ease::Linear).From(true);
    step(0.001f);
    EXPECT_NEAR(value, 5, 0.01);
}

TEST_F(TweenLoops, PlayBackwardsOnACompletedTweenUnderAutoKillDoesNothing) {
    Tweener t = floatTween(1, 1);
    record(t);
    step(2);
    EXPECT_EQ(journal, (Journal{"start", "play", "update", "step", "complete", "kill"}));
    journal.clear();
    // The tween was killed on completion, so the handle is stale and the call must neither fire
    // callbacks nor move value.
    t.PlayBackwards();
    step(0.5f);
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenLoops, PlayBackwardsOnACompletedTweenWithoutAutoKillRunsBackToTheStart) {
    value = 0;
    // Without auto-kill the finished tween stays alive and fires pause where kill would come.
    // Backwards, the steps land at 1.5, at 0.5 and then at the start, so the second crosses the
    // loop end at 1 s and the last fires rewind and step before pausing.
    Tweener t = floatTween(10, 1).SetEase(Ease::Linear).SetLoops(2).SetAutoKill(false);
    record(t);
    step(3);
    EXPECT_EQ(journal, (Journal{"start", "play", "update", "step", "step", "complete", "pause"}));
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FLOAT_EQ(t.Position(), 1);
    journal.clear();
    t.PlayBackwards();
    EXPECT_EQ(journal, (Journal{"play"}));
    journal.clear();
    step(0.5f);  // the first advance back clears complete without a step
    EXPECT_EQ(journal, (Journal{"update"}));
    EXPECT_FALSE(t.IsComplete());
    EXPECT_NEAR(value, 5, 1e-5);
    journal.clear();
    step(1);  // crosses the loop boundary
    EXPECT_EQ(journal, (Journal{"update", "step"}));
    journal.clear();
    step(1);
    EXPECT_EQ(journal, (Journal{"update", "rewind", "step", "pause"}));
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(TweenLoops, PauseResumeAndTogglePause) {
    Tweener t = floatTween(10, 1).SetEase(Ease::Linear);
    record(t);
    step(0.25f);
    journal.clear();
    t.Pause();
    // Pausing a paused tween is silent: the journal at the end holds one pause for these two
    // calls. The quarter second that follows is lost to the tween, so value stays at 2.5.
    t.Pause();
    step(0.25f);
    EXPECT_NEAR(value, 2.5f, 1e-5);
    t.TogglePause();
    step(0.25f);
    EXPECT_NEAR(value, 5, 1e-5);
    t.TogglePause();
    EXPECT_EQ(journal, (Journal{"pause", "play", "update", "pause"}));
}

TEST_F(TweenLoops, RewindRestartGotoAndComplete) {
    value = 0;
    Tweener t = floatTween(10, 2).SetEase(Ease::Linear).SetAutoKill(false).SetDelay(1);
    record(t);
    step(2);  // one second past the delay
    EXPECT_NEAR(value, 5, 1e-5);
    journal.clear();
    t.Rewind();
    EXPECT_EQ(journal, (Journal{"update", "rewind", "pause"}));
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(t.IsPlaying());
    journal.clear();
    // Start does not fire again after a restart, unlike play. The delay is 1 s, so the first 0.5 s
    // is silent and the next step ends half a second into the run.
    t.Restart();  // delay re-armed: play fires when it ends
    EXPECT_TRUE(journal.empty());
    step(0.5f);
    EXPECT_TRUE(journal.empty());
    step(1);
    EXPECT_EQ(journal, (Journal{"play", "update"}));
    journal.clear();
    // The target time leaves the delay out: 1.5 of 2 s gives 7.5. Goto also pauses a playing
    // tween.
    t.Goto(1.5f);
    EXPECT_EQ(journal, (Journal{"update", "pause"}));
    EXPECT_NEAR(value, 7.5f, 1e-5);
    journal.clear();
    // Clamped to the end. No pause is recorded because the tween was already paused, and no step
    // fires although the loop end is reached.
    t.Goto(99);
    EXPECT_EQ(journal, (Journal{"update", "complete"}));
    EXPECT_TRUE(t.IsActive());  // Goto never kills
    t.Restart(false);
    // Cleared after Restart so that its own callbacks stay out of the comparison. The tween is
    // playing again, which is why Complete now ends with a pause.
    journal.clear();
    t.Complete();
    EXPECT_EQ(journal, (Journal{"update", "complete", "pause"}));
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenLoops, CompleteUnderAutoKillKillsWithoutPause) {
    Tweener t = floatTween(10, 1);
    record(t);
    // Completing before the first update skips start and play and goes straight to the end value.
    // Play and Restart afterwards must not revive the killed tween.
    t.Complete();
    EXPECT_EQ(journal, (Journal{"update", "complete", "kill"}));
    EXPECT_FALSE(t.IsActive());
    t.Play();
    t.Restart();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenLoops, QueriesCountLoopsAndExcludeTheDelay) {
    Tweener t = floatTween(1, 2).SetLoops(3).SetDelay(0.5f);
    step(0.5f);
    step(3);
    // 3 s of run is one whole loop of 2 s plus 1 s of the second. Both shares are 0.5, from 3 of 6
    // s and from 1 of 2 s.
    EXPECT_NEAR(t.Elapsed(), 3, 1e-5);
    EXPECT_NEAR(t.Elapsed(false), 1, 1e-5);
    EXPECT_NEAR(t.ElapsedPercentage(), 0.5f, 1e-5);
    EXPECT_NEAR(t.ElapsedPercentage(false), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(t.Duration(), 6);
    EXPECT_FLOAT_EQ(t.Duration(false), 2);
}

TEST_F(TweenLoops, UnscaledTweensIgnoreTheTimeScale) {
    float a = 0, b = 0;
    Tweens::To(&a, 10, 1, nullptr, &engine).SetEase(Ease::Linear);
    Tweens::To(&b, 10, 1, nullptr, &engine).SetEase(Ease::Linear).SetUpdate(true);
    engine.Update(0.0f, 0.5f);  // time scale 0
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_NEAR(b, 5, 1e-5);
}

TEST_F(TweenLoops, TweensCreatedDuringAnUpdateWaitForTheNext) {
    float later = 0;
    Tweener first = floatTween(1, 1);
    // Created while the engine is in the middle of an update. The new tween must not receive that
    // update's time, so it stands at 5, not 10, after the second step.
    first.OnStart([&] { Tweens::To(&later, 10, 1, nullptr, &engine).SetEase(Ease::Linear); });
    step(0.5f);
    EXPECT_FLOAT_EQ(later, 0);
    step(0.5f);
    EXPECT_NEAR(later, 5, 1e-5);
}

TEST_F(TweenLoops, ACallbackMayKillItsTweenOrReplaceItself) {
    Tweener t = floatTween(1, 1).SetLoops(3);
    int calls = 0;
    t.OnStepComplete([&] {
        ++calls;
        // Replaces the callback while it is still running. The first loop end adds 1 through the
        // old one and the second adds 100 through the new one, which gives 101.
        t.OnStepComplete([&] { calls += 100; });
    });
    step(1.5f);
    step(1);
    EXPECT_EQ(calls, 101);
    // The kill comes from inside the update at 2.6 s, before the third loop end, so the last 5 s
    // must not add another 100.
    t.OnUpdate([&] { t.Kill(); });
    step(0.1f);
    EXPECT_FALSE(t.IsActive());
    step(5);
    EXPECT_EQ(calls, 101);
}

TEST_F(TweenLoops, TinyStepsDoNothingAndZeroLengthTweensCompleteAtOnce) {
    Tweener t = floatTween(10, 1).SetEase(Ease::Linear);
    int starts = 0;
    t.OnStart([&] { ++starts; });
    // Below the smallest step the engine acts on, so even start does not fire.
    engine.Update(5e-7f, 5e-7f);
    EXPECT_EQ(starts, 0);
    t.Kill();
    value = 0;
    // Three loops of no length all finish in one update and still add up, 3 · 10 = 30, with one
    // complete.
    Tweener zero = floatTween(10, 0).SetLoops(3, LoopType::Incremental);
    int completes = 0;
    zero.OnComplete([&] { ++completes; });
    step(0.1f);
    EXPECT_FLOAT_EQ(value, 30);
    EXPECT_EQ(completes, 1);
    // A negative duration behaves like zero: one update reaches the end value and kills the tween.
    Tweener negative = floatTween(5, -3);
    step(0.1f);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FALSE(negative.IsActive());
}

TEST_F(TweenLoops, FlashEasesOnATweenTruncateTheirCount) {
    // The default overshoot of about 1.7 is cut to 1 when it serves as a flash count. 2.9 becomes
    // 2, and 0.2 is raised to 1, since a count of 0 would leave no segment to play.
    Tweener t = floatTween(1, 1).SetEase(Ease::Flash);
    EXPECT_FLOAT_EQ(engine.State(t.id())->overshoot, 1);
    t.SetEase(Ease::Flash, 2.9f, 0);
    EXPECT_FLOAT_EQ(engine.State(t.id())->overshoot, 2);
    t.SetEase(Ease::Flash, 0.2f, 0);
    EXPECT_FLOAT_EQ(engine.State(t.id())->overshoot, 1);
}

TEST_F(TweenLoops, KilledSlotsAreReusedWithoutReviving) {
    Tweener old = floatTween(1, 1);
    old.Kill();
    step(0.1f);  // compaction frees the slot
    Tweener fresh = floatTween(1, 1);
    EXPECT_EQ(fresh.id().slot, old.id().slot);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    // The slot number is the same for both handles, so the handle must carry more than that to
    // tell them apart. A call through the old one must not touch the new tween.
    old.Complete();
    EXPECT_FALSE(fresh.IsComplete());
    EXPECT_EQ(engine.AliveCount(), 1u);
}

}  // namespace
}  // namespace bv::test
