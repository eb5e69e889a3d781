// The timeline of sequences: placing children, and sending them to the sequence's time.
#include "engine/tweening/TweenEngine.h"

#include <algorithm>
#include <cmath>

namespace bv {

using namespace tween_flags;

namespace {

// Endless children count as this many loops on the timeline.
constexpr float kEndlessChildLoops = 2147483647.0f;

// The whole timeline length of a child: a 2 s tween with 3 loops takes 6 s. An endless one (loops
// of -1) gets a huge but finite length, so the comparisons and sums on it still work.
float FullLength(const TweenState& s) {
    return s.duration * (s.loops == -1 ? kEndlessChildLoops : static_cast<float>(s.loops));
}

}  // namespace

// Places a child on the timeline and stretches the sequence to cover it. The call is ignored for
// dead ids, a sequence put into itself, a target that is not a sequence, or a child that already
// has a parent.
void TweenEngine::Insert(TweenId seq, float time, TweenId child) {
    int32_t sd = denseOf(seq), cd = denseOf(child);
    if (sd < 0 || cd < 0 || sd == cd || at(sd).kind != TweenKind::Sequence) return;
    TweenState& c = at(cd);
    if (c.flags & kNested) return;
    c.flags |= kNested | kAdvanced;
    c.flags &= ~kAutoKill;
    // The child's delay becomes part of its start and is then cleared, so it is not counted twice.
    // With time 1, delay 0.5 and two loops of 2 s, it starts at 1.5 and the sequence lasts at
    // least 5.5.
    float start = (time > 0 ? time : 0.0f) + c.delay;
    c.delay = 0;
    c.flags |= kDelayDone;
    SequenceItem item{child, start, FullLength(c), 0};
    coldOf(cd).parent = seq;
    SequenceData& q = *coldOf(sd).sequence;
    item.order = q.nextOrder++;
    // Items stay sorted by start, and equal starts keep insertion order; renderSpan relies on this
    // order.
    auto it = q.items.begin();
    while (it != q.items.end() && it->start <= start) ++it;
    q.items.insert(it, item);
    // Join reuses this time, which excludes the delay, so a joined child applies only its own
    // delay.
    q.lastStart = time > 0 ? time : 0.0f;
    TweenState& s = at(sd);
    if (start + item.fullLength > s.duration) s.duration = start + item.fullLength;
}

void TweenEngine::Append(TweenId seq, TweenId child) {
    const TweenState* s = State(seq);
    if (s) Insert(seq, s->duration, child);
}

void TweenEngine::Join(TweenId seq, TweenId child) {
    int32_t sd = denseOf(seq);
    if (sd < 0 || at(sd).kind != TweenKind::Sequence) return;
    Insert(seq, coldOf(sd).sequence->lastStart, child);
}

void TweenEngine::Prepend(TweenId seq, TweenId child) {
    const TweenState* c = State(child);
    if (!c || (c->flags & kNested)) return;
    // Measured before Insert, which clears the delay. A child with delay 0.5 and length 2 pushes
    // the others back by 2.5, then runs from 0.5 to 2.5.
    float shift = c->delay + FullLength(*c);
    PrependInterval(seq, shift);
    Insert(seq, 0, child);
}

void TweenEngine::AppendInterval(TweenId seq, float interval) {
    TweenState* s = State(seq);
    if (!s || s->kind != TweenKind::Sequence || !(interval > 0)) return;
    s->duration += interval;
}

void TweenEngine::PrependInterval(TweenId seq, float interval) {
    int32_t sd = denseOf(seq);
    if (sd < 0 || at(sd).kind != TweenKind::Sequence || !(interval > 0)) return;
    SequenceData& q = *coldOf(sd).sequence;
    for (SequenceItem& item : q.items) item.start += interval;
    q.lastStart += interval;
    at(sd).duration += interval;
}

void TweenEngine::renderSequence(int32_t dense) {
    const TweenState& s = at(dense);
    const float length = s.duration;
    if (length <= 0) return;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    const Ease ease = s.ease;
    const float overshoot = s.overshoot, period = s.period;
    auto warp = [&](float t) { return ease == Ease::Linear ? t : length * Evaluate(ease, t, length, overshoot, period); };
    auto mirrored = [&](int leg) { return yoyo && (leg & 1); };
    auto legStart = [&](int leg) { return mirrored(leg) ? length : 0.0f; };
    auto legEnd = [&](int leg) { return mirrored(leg) ? 0.0f : length; };

    // A position at the full length belongs to the leg just finished, though completed already
    // counts it: completed 1 at the end is still leg 0.
    int leg = s.completed - (s.position >= length ? 1 : 0);
    if (leg < 0) leg = 0;
    // On an odd yoyo leg time runs backwards: position 0.5 of a length of 2 gives 1.5 before
    // easing.
    float target = warp(mirrored(leg) ? length - s.position : s.position);
    SequenceData& q = *coldOf(dense).sequence;
    const int prevLeg = q.renderedLeg;
    const float prevTime = q.renderedTime;
    // Stored before any child is sent, because child callbacks can run arbitrary code during the
    // spans below.
    q.renderedLeg = leg;
    q.renderedTime = target;
    if (leg == prevLeg) {
        renderSpan(dense, prevTime, target);
        return;
    }
    // Crossing loops: finish the leg, go to the next one's beginning (Restart goes back to
    // the start, Yoyo turns around), for at most a bounded number of legs in one step.
    const int maxLegs = 64;
    if (leg > prevLeg) {
        renderSpan(dense, prevTime, legEnd(prevLeg));
        // A jump from leg 0 to leg 100 resumes at leg 36; the legs between are skipped.
        int first = std::max(prevLeg + 1, leg - maxLegs);
        for (int l = first; l <= leg && aliveAt(dense); ++l) {
            // Restart sweeps back to 0 so children return to their beginnings. Yoyo needs no such
            // sweep, as each leg begins where the last one ended.
            if (!yoyo) renderSpan(dense, length, 0);
            if (l < leg && aliveAt(dense)) renderSpan(dense, legStart(l), legEnd(l));
        }
        if (aliveAt(dense)) renderSpan(dense, legStart(leg), target);
    } else {
        renderSpan(dense, prevTime, legStart(prevLeg));
        int last = std::min(prevLeg - 1, leg + maxLegs);
        for (int l = last; l >= leg && aliveAt(dense); --l) {
            if (!yoyo) renderSpan(dense, 0, length);
            if (l > leg && aliveAt(dense)) renderSpan(dense, legEnd(l), legStart(l));
        }
        if (aliveAt(dense)) renderSpan(dense, legEnd(leg), target);
    }
}

// Sends each child touching the span to its local time at the span's end, in start order going
// forward and in reverse going back, so later children are undone first.
void TweenEngine::renderSpan(int32_t dense, float from, float to) {
    const bool forward = to >= from;
    const float lo = forward ? from : to, hi = forward ? to : from;
    SequenceData* q = coldOf(dense).sequence.get();
    const size_t n = q->items.size();
    for (size_t k = 0; k < n && k < q->items.size(); ++k) {
        // Copied, since callbacks run by sendChild may change the list.
        SequenceItem item = q->items[forward ? k : n - 1 - k];
        // Touching ends count, so a child ending exactly where the span begins is still sent to
        // its final value.
        if (item.start > hi || item.start + item.fullLength < lo) continue;
        int32_t cd = denseOf(item.id);
        if (cd < 0) continue;
        sendChild(cd, to - item.start);
        if (!aliveAt(dense)) return;
    }
}

void TweenEngine::sendChild(int32_t cd, float time) {
    if (!ownerAlive(cd)) {
        killAt(cd);
        return;
    }
    {
        TweenState& s = at(cd);
        if (!(s.flags & kStartedUp)) startUp(cd);
    }
    bool first = !(at(cd).flags & kStarted);
    if (first) {
        at(cd).flags |= kStarted | kDelayDone | kAdvanced;
        fire(cd, TweenCallback::Start);
        if (!aliveAt(cd)) return;
        fire(cd, TweenCallback::Play);
        if (!aliveAt(cd)) return;
    }
    // Fetched again after the callbacks, which may create tweens and so move the state array.
    TweenState& s = at(cd);
    const float d = s.duration;
    const int loops = s.loops;
    float full = FullLength(s);
    float x = time > 0 ? time : 0.0f;
    if (x > full) x = full;
    int c;
    float pos;
    if (d <= 0) {
        // A zero-length child has no position to divide, so it finishes all its loops at once; an
        // endless one counts a single loop and is never marked complete.
        c = loops == -1 ? 1 : loops;
        pos = 0;
    } else {
        // For two-second loops, time 5 gives 2 completed loops and position 1. With 3 loops, time
        // 6 gives 3 completed and position 2, so the child rests at its end instead of wrapping to
        // 0.
        double whole = std::floor(static_cast<double>(x) / static_cast<double>(d));
        c = whole > 2147483647.0 ? 2147483647 : static_cast<int>(whole);
        pos = std::fmod(x, d);
        if (loops != -1 && c >= loops) {
            c = loops;
            pos = d;
        } else if (pos >= d) {
            pos = 0;
        }
    }
    const int c0 = s.completed;
    const float p0 = s.position;
    // An unchanged child is skipped, except on its first visit, when its starting value must still
    // be written.
    if (!first && c == c0 && pos == p0) return;
    const bool wasAtStart = c0 == 0 && p0 == 0;
    const bool wasComplete = (s.flags & kComplete) != 0;
    s.completed = c;
    s.position = pos;
    const bool complete = loops != -1 && c == loops;
    if (complete) s.flags |= kComplete;
    else s.flags &= ~kComplete;
    const bool atStart = c == 0 && pos == 0;
    if (!writeValue(cd)) return;
    fire(cd, TweenCallback::Update);
    if (!aliveAt(cd)) return;
    if (atStart && !wasAtStart) {
        fire(cd, TweenCallback::Rewind);
        if (!aliveAt(cd)) return;
    }
    // Fires once per loop crossed, in either direction, checking after each callback whether it
    // killed the tween.
    int steps = c > c0 ? c - c0 : c0 - c;
    for (int k = 0; k < steps; ++k) {
        fire(cd, TweenCallback::StepComplete);
        if (!aliveAt(cd)) return;
    }
    if (complete && !wasComplete && c >= c0) fire(cd, TweenCallback::Complete);
}

}  // namespace bv
