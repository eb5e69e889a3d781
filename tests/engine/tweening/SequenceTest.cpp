// Sequences: placement, chaining of start values, intervals, loops, nesting, and the jump.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/tweening/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

// Builds sequences from tweens on an engine that the fixture owns and moves time by hand, so each
// expected value can be computed from the timeline position. Most tests animate the shared value
// through move, which lets one child start from what the previous one left there. Once appended, a
// child is driven by its sequence and not by its own handle. The jump test at the end uses the
// TweenEngine extension of a full engine instead and compares positions with a formula frame by
// frame.
class Sequences : public ::testing::Test {
protected:
    // Gives the end value but no start, so the start comes from value when the move begins. Linear
    // easing keeps the expected numbers proportional to time.
    Tweener move(float end, float duration) {
        return Tweens::To(&value, end, duration, nullptr, &engine).SetEase(Ease::Linear);
    }
    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) engine.Update(dt, dt);
    }
    TweenEngine engine;
    float value = 0;
};

TEST_F(Sequences, AppendedMovesChainFromWhereThePreviousEnded) {
    TweenSequence seq = Tweens::Sequence(&engine);
    // The timeline is 0 to 1 s for 0→10, 1 to 2 s for 10→20, a gap until 2.5 s, then 20→0 until
    // 4.5 s. The steps below land at 0.5, 1.5, 2.25 and 3.5 s.
    seq.Append(move(10, 1)).Append(move(20, 1)).AppendInterval(0.5f).Append(move(0, 2));
    EXPECT_FLOAT_EQ(seq.Duration(), 4.5f);
    step(0.5f);
    EXPECT_NEAR(value, 5, 1e-5);
    step(1.0f);
    EXPECT_NEAR(value, 15, 1e-5);
    step(0.75f);  // in the interval
    EXPECT_NEAR(value, 20, 1e-5);
    step(1.25f);  // 1 s into the last move
    EXPECT_NEAR(value, 10, 1e-5);
    step(5);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, InsertJoinPrependAndChildDelaysPlaceItemsOnTheTimeline) {
    float a = 0, b = 0;
    TweenSequence seq = Tweens::Sequence(&engine);
    Tweener ta = Tweens::To(&a, 1, 1, nullptr, &engine).SetEase(Ease::Linear);
    Tweener tb = Tweens::To(&b, 1, 1, nullptr, &engine).SetEase(Ease::Linear).SetDelay(0.5f);
    seq.Append(ta).Join(tb);  // b starts with a, after its own 0.5 s gap
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    float c = 0;
    // Prepending moves what is already placed back by 0.5 s: a now runs from 0.5 to 1.5 s and b
    // from 1.0 to 2.0 s.
    seq.Prepend(Tweens::To(&c, 1, 0.5f, nullptr, &engine).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    float d = 0;
    // Insert takes an absolute time and shifts nothing. This item covers 0.25 to 0.75 s, within
    // the length the sequence already has.
    seq.Insert(0.25f, Tweens::To(&d, 1, 0.5f, nullptr, &engine).SetEase(Ease::Linear));
    step(0.5f);
    EXPECT_NEAR(c, 1, 1e-5);
    EXPECT_NEAR(d, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(a, 0);
    step(0.75f);  // 1.25: a at 0.75, b at 0.25 of its run
    EXPECT_NEAR(a, 0.75f, 1e-5);
    EXPECT_NEAR(b, 0.25f, 1e-5);
    EXPECT_NEAR(d, 1, 1e-5);
}

TEST_F(Sequences, ChildCallbacksFireAsTheSequencePassesThem) {
    std::vector<std::string> journal;
    TweenSequence seq = Tweens::Sequence(&engine);
    Tweener first = move(1, 1);
    first.OnStart([&] { journal.push_back("a.start"); }).OnComplete([&] { journal.push_back("a.complete"); });
    Tweener second = move(2, 1);
    second.OnStart([&] { journal.push_back("b.start"); }).OnComplete([&] { journal.push_back("b.complete"); });
    // The first child must finish, callbacks included, before the second one starts, even when a
    // single update passes over both. The sequence reports its own completion last.
    seq.Append(first).Append(second).OnComplete([&] { journal.push_back("seq.complete"); });
    step(5);  // one long frame covers everything
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.complete", "b.start", "b.complete", "seq.complete"}));
    // Children are under the sequence: operations on them do nothing.
    EXPECT_FALSE(first.IsActive());
}

TEST_F(Sequences, NestedChildrenIgnoreTheirOwnControls) {
    TweenSequence seq = Tweens::Sequence(&engine);
    Tweener child = move(10, 1);
    seq.Append(child);
    // Had these calls reached the child, value would stay at 0 or jump to 10 instead of reading 5
    // half way.
    child.Pause();
    child.Complete();
    step(0.5f);
    EXPECT_NEAR(value, 5, 1e-5);
}

TEST_F(Sequences, LoopsRestartAndYoyoTheWholeTimeline) {
    TweenSequence seq = Tweens::Sequence(&engine);
    seq.Append(move(10, 1)).Append(move(20, 1));
    seq.SetLoops(2, LoopType::Restart);
    // The restarted loop must begin from 0 again and not from the 20 that the first loop left,
    // hence 5.
    step(2.5f);  // second loop, 0.5 in
    EXPECT_NEAR(value, 5, 1e-5);
    // Killed so that two sequences do not write value at once. The reset to 0 matters too, because
    // the next moves read their start from it.
    seq.Kill();
    value = 0;
    TweenSequence yoyo = Tweens::Sequence(&engine);
    yoyo.Append(move(10, 1)).Append(move(20, 1));
    yoyo.SetLoops(2, LoopType::Yoyo);
    step(2.5f);  // going back: timeline at 1.5
    EXPECT_NEAR(value, 15, 1e-5);
    // Runs past the end at 4 s. An even number of yoyo legs finishes at the start value.
    step(5);
    EXPECT_NEAR(value, 0, 1e-5);
}

TEST_F(Sequences, ASequenceDelayIsAGapAtTheFrontOfEveryLoop) {
    TweenSequence seq = Tweens::Sequence(&engine);
    seq.Append(move(10, 1));
    seq.SetDelay(0.5f).SetLoops(2);
    step(0.25f);
    EXPECT_FLOAT_EQ(value, 0);
    // The gap counts as part of the loop, 0.5 + 1 = 1.5 s. For a single tween, Duration leaves the
    // delay out.
    EXPECT_FLOAT_EQ(seq.Duration(false), 1.5f);
    step(0.75f);  // 1.0: half way through the move
    EXPECT_NEAR(value, 5, 1e-5);
    step(0.75f);  // 1.75: second loop, in its gap: back at the start
    EXPECT_NEAR(value, 0, 1e-5);
}

TEST_F(Sequences, ANonLinearSequenceEaseWarpsItsTime) {
    TweenSequence seq = Tweens::Sequence(&engine);
    seq.Append(move(10, 2));
    // The ease bends the time of the whole timeline, while the child inside stays linear: 0.5 s
    // into a 2 s move from 0 to 10 gives 2.5.
    seq.SetEase(Ease::InQuad);
    step(1);  // timeline at 2·(0.5)² = 0.5
    EXPECT_NEAR(value, 2.5f, 1e-5);
}

TEST_F(Sequences, NestedSequencesPlayInsideTheirParent) {
    float a = 0, b = 0;
    TweenSequence inner = Tweens::Sequence(&engine);
    inner.Append(Tweens::To(&a, 1, 1, nullptr, &engine).SetEase(Ease::Linear));
    TweenSequence outer = Tweens::Sequence(&engine);
    // The inner sequence takes its own length of 1 s as one item: gap 0 to 1, inner 1 to 2, b 2 to
    // 3. At 2.5 s a is therefore done and b is half way.
    outer.AppendInterval(1).Append(inner).Append(Tweens::To(&b, 1, 1, nullptr, &engine).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(outer.Duration(), 3);
    step(1.5f);
    EXPECT_NEAR(a, 0.5f, 1e-5);
    step(1.0f);
    EXPECT_NEAR(a, 1, 1e-5);
    EXPECT_NEAR(b, 0.5f, 1e-5);
}

TEST_F(Sequences, EmptySequencesCompleteWithACallbackAndAreKilledWithout) {
    int completes = 0;
    TweenSequence withCallback = Tweens::Sequence(&engine);
    withCallback.OnComplete([&] { ++completes; });
    TweenSequence bare = Tweens::Sequence(&engine);
    // One update is enough to end both, although neither has any length.
    step(0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(bare.IsActive());
    EXPECT_FALSE(withCallback.IsActive());
}

TEST_F(Sequences, KillingASequenceKillsItsChildren) {
    TweenSequence seq = Tweens::Sequence(&engine);
    int kills = 0;
    Tweener child = move(1, 1);
    child.OnKill([&] { ++kills; });
    seq.Append(child);
    seq.Kill();
    // Checked before the next update: the child's OnKill runs inside Kill itself. The update that
    // follows lets the engine clear out its dead tweens.
    EXPECT_EQ(kills, 1);
    step(1);
    EXPECT_EQ(engine.AliveCount(), 0u);
}

class Jumps : public EngineTest {};

// At 1 s OutQuad gives a progress of 0.75, so u = 1.5 and two arcs put phi at 0.5. The arc is then
// at its full height of 3, the climb is 4 · (1 - 0.0625) = 3.75, and y = 2 + 3 + 3.75 = 8.75, with
// x = 8.5 and z = -4.5.
TEST_F(Jumps, FollowTheClosedFormOfArcsOverAnEasedRun) {
    auto* t = GameObject::Create("hero")->transform();
    t->setLocalPosition({1, 2, 3});
    const Vector3 end{11, 6, -7};
    const float power = 3, duration = 2;
    const int count = 2;
    TweenSequence jump = Tweens::Jump(t, end, power, count, duration);
    TweenEngine& tweens = engine().extension<TweenEngine>();
    float tau = 0;
    // 25 frames of 0.1 s go half a second past the end, so the clamp of s below is used and the
    // jump has time to finish.
    for (int frame = 0; frame < 25; ++frame) {
        tweens.Update(0.1f, 0.1f);
        tau += 0.1f;
        float s = std::min(tau, duration);
        float u = duration * Evaluate(Ease::OutQuad, s, duration, kDefaultOvershoot, 0);
        float phi = count * u / duration - std::floor(count * u / duration);
        Vector3 p = t->position();
        EXPECT_NEAR(p.x, 1 + 10 * u / duration, 1e-4) << tau;
        EXPECT_NEAR(p.z, 3 - 10 * u / duration, 1e-4) << tau;
        // The rise from 2 to 6 is eased a second time, on top of the progress that is already
        // eased; x and z follow the progress directly.
        float climb = 4 * (1 - (1 - u / duration) * (1 - u / duration));
        // After the run the height is covered by the exact comparison with end below the loop.
        if (s < duration) {
            EXPECT_NEAR(p.y, 2 + 4 * power * phi * (1 - phi) + climb, 2e-3) << tau;
        }
    }
    EXPECT_TRUE((t->position() == end));
    EXPECT_FALSE(jump.IsActive());
}

}  // namespace
}  // namespace bv::test
