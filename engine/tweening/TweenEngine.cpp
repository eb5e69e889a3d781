/*
 * Steps the tweens once per frame and writes their eased values to floats, setters, transforms or
 * text. The records that the loop reads are packed in m_States, while ids name a stable slot in
 * m_Slots, which holds the current index, a generation and the rarely used data. Update() handles
 * plain floats itself, advance() the common running case, and advanceSlow() delays, starts, loop
 * ends and callbacks; Rewind, Goto and Complete meet in jump(). Callbacks and getters may create
 * or kill tweens, so after each one the code tests aliveAt() and fetches its references again.
 * Killed records keep their place until compact() runs at the end of Update().
 */
#include "engine/tweening/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tweening/TextTyping.h"

namespace bv {

using namespace tween_flags;

namespace {

// Smaller steps are skipped in Update(), so stopped time causes no writes and no callbacks.
constexpr float kMinStep = 1e-6f;

// t may lie outside 0..1, as overshooting eases and incremental loops need, and then the turn goes
// on past a or b.
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Quaternion::Dot(a, b);
    // b and -b are the same rotation; the sign that gives the shorter arc is used.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(theta) is close to zero and the division below would lose
    // precision, so a straight blend is normalized instead.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// Slot 0 is filled up front and not handed out, so denseOf() can treat an id with slot 0 as no
// tween.
TweenEngine::TweenEngine(Engine& engine) : m_Engine(&engine) { m_Slots.emplace_back(); }
TweenEngine::TweenEngine() { m_Slots.emplace_back(); }
TweenEngine::~TweenEngine() = default;

// Throws when no engine is current, so the result needs no null check.
TweenEngine& TweenEngine::Current() {
    Engine* engine = Engine::current();
    if (!engine) throw std::logic_error("tweens need a running engine");
    return engine->extension<TweenEngine>();
}

void TweenEngine::onPhase(FramePhase phase) {
    // One phase is picked out so that a tween steps once per frame. Without an engine nothing
    // happens here, and Update() has to be called directly.
    if (phase != FramePhase::AfterUpdate || !m_Engine) return;
    Update(m_Engine->time().deltaTime, m_Engine->time().unscaledDeltaTime);
}

// m_Random must not be zero: shifts and xors of zero stay zero.
uint32_t TweenEngine::NextRandom() {
    // xorshift32: reproducible and allocation-free.
    m_Random ^= m_Random << 13;
    m_Random ^= m_Random >> 17;
    m_Random ^= m_Random << 5;
    return m_Random;
}

// ---------------------------------------------------------------------------------------------
// Slots and records

TweenId TweenEngine::Create(TweenKind kind, TweenTarget target, uint8_t dims, float duration) {
    // A reused slot keeps the generation that killAt() raised, so ids of its former tween do not
    // find the new one.
    uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
    }
    Slot& sl = m_Slots[slot];
    sl.used = true;
    sl.dense = static_cast<uint32_t>(m_States.size());
    TweenState s;
    s.duration = duration;
    s.slot = slot;
    // A new tween plays from the next update on and counts its delay as done until SetDelay()
    // gives it one.
    s.flags = kAlive | kPlaying | kAutoKill | kDelayDone;
    s.kind = kind;
    s.target = target;
    s.dims = dims;
    if (kind == TweenKind::Sequence) {
        s.ease = Ease::Linear;
        sl.cold.sequence = std::make_unique<SequenceData>();
    }
    // One float behind a pointer is the case Update() can step without calling advance().
    // SetLoops() takes the mark away again for Yoyo and Incremental.
    if (kind == TweenKind::Values && target == TweenTarget::FloatPointer && dims == 1) s.flags |= kSimple;
    // May move the whole array, so pointers from State() and references from at() do not outlive a
    // Create().
    m_States.push_back(s);
    return {slot, sl.generation};
}

// Gives -1 for slot 0, a slot out of range, a free slot and an old generation. As killAt() raises
// the generation, an id stops working at the kill, although its record stays in m_States until
// compact().
int32_t TweenEngine::denseOf(TweenId id) const {
    if (id.slot == 0 || id.slot >= m_Slots.size()) return -1;
    const Slot& sl = m_Slots[id.slot];
    if (!sl.used || sl.generation != id.generation) return -1;
    return static_cast<int32_t>(sl.dense);
}

TweenId TweenEngine::idOf(int32_t dense) const {
    uint32_t slot = m_States[static_cast<size_t>(dense)].slot;
    return {slot, m_Slots[slot].generation};
}

// Asks by index and not by id: a killed record still has its index but no longer answers to its
// id.
bool TweenEngine::aliveAt(int32_t dense) const { return (m_States[static_cast<size_t>(dense)].flags & kAlive) != 0; }

TweenState* TweenEngine::State(TweenId id) {
    int32_t d = denseOf(id);
    return d < 0 ? nullptr : &at(d);
}

const TweenState* TweenEngine::State(TweenId id) const {
    int32_t d = denseOf(id);
    return d < 0 ? nullptr : &m_States[static_cast<size_t>(d)];
}

TweenCold* TweenEngine::Cold(TweenId id) {
    int32_t d = denseOf(id);
    return d < 0 ? nullptr : &coldOf(d);
}

// A tween without an owner counts as having a living one.
bool TweenEngine::ownerAlive(int32_t dense) {
    const TweenState& s = at(dense);
    return !(s.flags & kHasOwner) || Object::Resolve(s.owner) != nullptr;
}

size_t TweenEngine::AliveCount() const {
    size_t n = 0;
    // Killed records may still be in the array, so its size is not the answer.
    for (const TweenState& s : m_States) n += (s.flags & kAlive) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TweenEngine::SetEase(TweenId id, Ease ease) {
    TweenState* s = State(id);
    if (!s) return;
    // Keeps the present overshoot and period but goes through the full setter, so a change to a
    // flash ease also makes the count whole: 1.70158 becomes 1.
    SetEase(id, ease, s->overshoot, s->period);
}

void TweenEngine::SetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period) {
    TweenState* s = State(id);
    if (!s) return;
    s->ease = ease;
    s->overshoot = overshootOrAmplitude;
    s->period = period;
    if (IsFlashEase(ease)) {
        // The flash count is whole; a zero count would divide by zero.
        s->overshoot = std::trunc(s->overshoot);
        if (s->overshoot == 0.0f) s->overshoot = 1.0f;
    }
}

void TweenEngine::SetLoops(TweenId id, int loops, LoopType type) {
    TweenState* s = State(id);
    // Loops are fixed once the tween has advanced or belongs to a sequence; later calls do
    // nothing.
    if (!s || (s->flags & (kAdvanced | kNested))) return;
    // Zero means one run, and anything below -1 means endless, stored as -1.
    if (loops == 0) loops = 1;
    if (loops < -1) loops = -1;
    s->loops = loops;
    s->loopType = type;
    // The fast path evaluates the position directly and knows no reversed or added legs, so such
    // tweens must go through legFraction().
    if (type != LoopType::Restart) s->flags &= ~kSimple;
}

void TweenEngine::SetDelay(TweenId id, float delay) {
    TweenState* s = State(id);
    if (!s || (s->flags & (kAdvanced | kNested))) return;
    // Negative, NaN and infinite delays become 0; NaN fails the first test.
    s->delay = delay > 0 && std::isfinite(delay) ? delay : 0.0f;
    s->delayElapsed = 0;
    if (s->delay > 0) s->flags &= ~kDelayDone;
    else s->flags |= kDelayDone;
}

void TweenEngine::SetCallback(TweenId id, TweenCallback which, std::function<void()> fn) {
    int32_t d = denseOf(id);
    if (d < 0) return;
    TweenCold& c = coldOf(d);
    if (!c.callbacks) c.callbacks = std::make_unique<std::array<std::function<void()>, static_cast<size_t>(TweenCallback::Count)>>();
    // The bit mirrors whether a function is set, so presence can be tested without touching the
    // cold data. Update has a flag of its own as well, which the frame loop reads together with
    // the others.
    auto bit = static_cast<uint16_t>(1u << static_cast<int>(which));
    if (fn) at(d).callbacks |= bit;
    else at(d).callbacks &= static_cast<uint16_t>(~bit);
    if (at(d).callbacks & (1u << static_cast<int>(TweenCallback::Update))) at(d).flags |= kUpdateCallback;
    else at(d).flags &= ~kUpdateCallback;
    (*c.callbacks)[static_cast<size_t>(which)] = std::move(fn);
    ++c.callbackEpoch;
}

void TweenEngine::SetOwner(TweenId id, const Object* owner) {
    TweenState* s = State(id);
    if (!s) return;
    if (owner) {
        // A reference is stored, not the pointer, so a destroyed owner resolves to null and the
        // tween is killed at its next step. For a transform target the owner must be the Transform
        // itself, since the writes cast it unchecked.
        s->owner = owner->ref();
        s->flags |= kHasOwner;
    } else {
        s->owner = {};
        s->flags &= ~kHasOwner;
    }
}

void TweenEngine::fire(int32_t dense, TweenCallback which) {
    if (!has(dense, which)) return;
    // The slot is noted because it stays the same while the callback runs, whatever that does to
    // the arrays.
    uint32_t slot = at(dense).slot;
    TweenCold& c = m_Slots[slot].cold;
    auto index = static_cast<size_t>(which);
    // The callback may replace itself; run a moved-out copy and put it back only if it did not.
    std::function<void()> fn = std::move((*c.callbacks)[index]);
    (*c.callbacks)[index] = nullptr;
    uint32_t epoch = c.callbackEpoch;
    // A failing callback is logged and goes no further, so the other tweens of the frame still
    // advance.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("tween callback failed: ") + e.what());
    }
    TweenCold& after = m_Slots[slot].cold;
    if (after.callbackEpoch == epoch && after.callbacks) (*after.callbacks)[index] = std::move(fn);
}

// ---------------------------------------------------------------------------------------------
// The frame loop

void TweenEngine::Update(float deltaTime, float unscaledDeltaTime) {
    // While this is set, killAt() queues its callbacks. Indexes stay valid throughout the loop
    // because records are removed only after it.
    m_Updating = true;
    const auto n = static_cast<int32_t>(m_States.size());  // tweens created meanwhile wait
    // The fast path: a started float tween running forward inside its loop.
    constexpr uint32_t fastMask = kAlive | kPlaying | kNested | kDelayDone | kStarted | kBackward | kHasOwner | kSimple;
    // Bits in the mask but not here must be clear: nested, backward and owned tweens take the
    // longer way.
    constexpr uint32_t fastValue = kAlive | kPlaying | kDelayDone | kStarted | kSimple;
    for (int32_t i = 0; i < n; ++i) {
        TweenState& s = m_States[static_cast<size_t>(i)];
        const uint32_t flags = s.flags;
        // Nested tweens are skipped since their sequence drives them.
        if ((flags & (kAlive | kPlaying | kNested)) != (kAlive | kPlaying)) continue;
        float step = (flags & kUnscaled) ? unscaledDeltaTime : deltaTime;
        if (std::fabs(step) < kMinStep) continue;
        if ((flags & fastMask) == fastValue) {
            float next = s.position + step;
            // Strictly inside the leg. Touching either end means loop counting and callbacks,
            // which advance() passes on to advanceSlow().
            if (next < s.duration && next > 0.0f) {
                s.position = next;
                *s.floatTarget = s.start[0] + s.change[0] * Evaluate(s.ease, next, s.duration, s.overshoot, s.period);
                // s is not used after this call, as the callback may create tweens and move the
                // array.
                if (flags & kUpdateCallback) fire(i, TweenCallback::Update);
                continue;
            }
        }
        advance(i, step);
    }
    m_Updating = false;
    // The queue holds indexes and the callbacks sit in the slots' cold data; compact() changes the
    // former and clears the latter, so it must come second.
    flushKills();
    if (m_NeedsCompact) compact();
}

inline void TweenEngine::advance(int32_t dense, float dt) {
    TweenState& s = m_States[static_cast<size_t>(dense)];
    Object* owner = nullptr;
    if (s.flags & kHasOwner) {
        owner = Object::Resolve(s.owner);
        if (!owner) {
            killAt(dense);
            return;
        }
    }
    // Running forward inside a loop: the same arithmetic as the full rule, one owner lookup.
    if ((s.flags & (kDelayDone | kStarted | kBackward)) == (kDelayDone | kStarted) && s.kind == TweenKind::Values) {
        float next = s.position + dt;
        if (next < s.duration && next > 0.0f) {
            s.position = next;
            // Unlike the fast path this respects the loop type, so Yoyo and Incremental tweens
            // also run here.
            float k = legFraction(s);
            // The commonest transform case uses the owner resolved above; the other targets
            // resolve it again in writeValues().
            if (s.target == TweenTarget::LocalPosition && owner) {
                Vector3 v{s.start[0] + s.change[0] * k, s.start[1] + s.change[1] * k, s.start[2] + s.change[2] * k};
                if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                    static_cast<Transform*>(owner)->setLocalPosition(v);
            } else if (s.target == TweenTarget::FloatPointer) {
                *s.floatTarget = s.start[0] + s.change[0] * k;
            } else {
                writeValues(dense, k);
            }
            if (s.flags & kUpdateCallback) fire(dense, TweenCallback::Update);
            return;
        }
    }
    advanceSlow(dense, dt);
}

void TweenEngine::fixSettings(int32_t dense) {
    TweenState& s = at(dense);
    // From here on SetLoops() and SetDelay() refuse changes.
    s.flags |= kAdvanced;
    if (s.kind != TweenKind::Sequence) return;
    // A sequence's delay is a gap at its front, part of every loop.
    if (s.delay > 0) {
        float delay = s.delay;
        s.delay = 0;
        s.flags |= kDelayDone;
        PrependInterval(idOf(dense), delay);
    }
    TweenState& q = at(dense);
    // An empty sequence that nobody listens to has nothing to do and is killed before it starts.
    if (coldOf(dense).sequence->items.empty() && q.callbacks == 0) killAt(dense);
}

void TweenEngine::advanceSlow(int32_t dense, float dt) {
    if (!(at(dense).flags & kAdvanced)) {
        fixSettings(dense);
        if (!aliveAt(dense)) return;
    }
    bool rearmedPlay = false;
    {
        TweenState& s = at(dense);
        if (!(s.flags & kDelayDone)) {
            // Time beyond the delay goes into the first step. With a delay of 0.5, 0.4 elapsed and
            // dt = 0.25: e = 0.65, and the tween moves by 0.15.
            float e = s.delayElapsed + dt;
            if (e <= s.delay) {
                s.delayElapsed = e;
                return;
            }
            s.delayElapsed = s.delay;
            s.flags |= kDelayDone;
            dt = e - s.delay;
            // A tween that Rewind() sent back into its delay has had its Start already, so it gets
            // only Play again when the delay ends.
            rearmedPlay = (s.flags & kDelayRearmed) && (s.flags & kStarted);
            s.flags &= ~kDelayRearmed;
        }
    }
    if (rearmedPlay) {
        fire(dense, TweenCallback::Play);
        if (!aliveAt(dense)) return;
    }
    if (!(at(dense).flags & kStarted)) {
        // Start values are read here, after the delay and not at creation, unless Goto, Complete
        // or Rewind read them earlier.
        if (!(at(dense).flags & kStartedUp)) startUp(dense);
        at(dense).flags |= kStarted;
        fire(dense, TweenCallback::Start);
        if (!aliveAt(dense)) return;
        fire(dense, TweenCallback::Play);
        if (!aliveAt(dense)) return;
    }

    TweenState& s = at(dense);
    const int loops = s.loops;
    const float d = s.duration;
    const int c0 = s.completed;
    const float p0 = s.position;
    // A leg's end is stored as position d with that leg already counted: completed 1 at d is the
    // end of the first leg, not the start of the second. w marks this state, and the steps below
    // must not count the leg twice.
    const bool w = p0 >= d;
    const bool backward = (s.flags & kBackward) != 0;
    const bool wasComplete = (s.flags & kComplete) != 0;
    const bool wasAtStart = c0 == 0 && p0 == 0;
    int c = c0;
    float pos = p0;
    if (d <= 0) {
        pos = 0;
        // kBackward there is nowhere to run: a zero-length tween goes straight to its start.
        c = backward ? 0 : (loops == -1 ? c + 1 : loops);
    } else {
        if (!backward) {
            // With d = 1, c = 1, position 1 and dt = 0.25: c drops to 0, pos becomes 1.25, and the
            // loop turns that into c = 1, pos = 0.25. No new loop is reported.
            if (w && c > 0) c -= 1;  // the leg ending at the boundary is already counted
            pos += dt;
            while (pos >= d && (loops == -1 || c < loops)) {
                pos -= d;
                c += 1;
            }
        } else {
            pos -= dt;
            // With d = 1, c = 1, pos = 0.1 and dt = 0.25: pos = -0.15 becomes 0.85 in the leg
            // before, c = 0.
            while (pos < 0 && c > -1) {
                pos += d;
                c -= 1;
            }
            // Ran past the start. From a leg's end c is still one too high, so it is set to 1 here
            // and lowered to 0 below.
            if (c < 0 || (w && c < 1)) {
                pos = 0;
                c = w ? 1 : 0;
            }
            if (w) c -= 1;
        }
        // The last loop ends exactly at d; time left over is dropped.
        if (loops != -1 && c >= loops) pos = d;
        if (pos > d) pos = d;
        // Landing exactly between two legs is stored as the end of the earlier one, in both
        // directions.
        if (pos <= 0) pos = c > 0 ? d : 0;
    }
    s.completed = c;
    s.position = pos;
    const bool complete = loops != -1 && c == loops;
    if (complete) s.flags |= kComplete;
    else s.flags &= ~kComplete;
    const bool atStart = c == 0 && pos == 0;
    int steps;
    if (!backward) {
        steps = c - c0;
    } else {
        // Counts the boundaries crossed going back, with both ends put in terms of whole legs
        // before them. From c = 1, pos = 0.25 to c = 1, pos = d it gives 1 - 0 = 1. Reaching the
        // very start adds one, as no leg before it can be counted.
        steps = (c0 - (w ? 1 : 0)) - (c - (d > 0 && pos >= d ? 1 : 0));
        if (atStart && !wasAtStart) steps += 1;
    }

    // The value is written before the callbacks, so they see the target in its new state. They
    // then run in the order Update, Rewind, StepComplete, Complete.
    if (!writeValue(dense)) return;
    fire(dense, TweenCallback::Update);
    if (!aliveAt(dense)) return;
    if (atStart && !wasAtStart) {
        fire(dense, TweenCallback::Rewind);
        if (!aliveAt(dense)) return;
    }
    // One long step can cross several loops, and each gets its own callback.
    for (int k = 0; k < steps; ++k) {
        fire(dense, TweenCallback::StepComplete);
        if (!aliveAt(dense)) return;
    }
    if (!backward && complete && !wasComplete) {
        fire(dense, TweenCallback::Complete);
        if (!aliveAt(dense)) return;
    }
    TweenState& after = at(dense);
    // Read again because a callback may have moved the tween. If it is no longer at an end, it
    // plays on.
    bool stops = backward ? (after.completed == 0 && after.position == 0) : (after.flags & kComplete) != 0;
    if (stops && (after.flags & kPlaying)) {
        after.flags &= ~kPlaying;
        // Auto-kill applies to a forward finish only; a tween that ran back to its start is paused
        // and can be played again.
        if (!backward && (after.flags & kAutoKill)) killAt(dense);
        else fire(dense, TweenCallback::Pause);
    }
}

// The factor for start + change * k. It leaves 0..1 when an ease overshoots or Incremental loops
// add up.
float TweenEngine::legFraction(const TweenState& s) const {
    const float d = s.duration;
    // Zero length has no time to evaluate, so the end value is used; Incremental gives the number
    // of completed loops.
    if (d <= 0) {
        int j = s.completed - 1;
        return s.loopType == LoopType::Incremental ? static_cast<float>(j) + 1.0f : 1.0f;
    }
    // j is the index of the current leg, less one at a leg's end, where completed already includes
    // it. With Yoyo, completed 2 at d gives j = 1, a reversed leg evaluated at time 0, so the
    // value is back at the start.
    int j = s.completed - (s.position == d ? 1 : 0);
    switch (s.loopType) {
        case LoopType::Yoyo:
            if (j & 1) return Evaluate(s.ease, d - s.position, d, s.overshoot, s.period);
            return Evaluate(s.ease, s.position, d, s.overshoot, s.period);
        case LoopType::Incremental:
            // Each finished leg adds one whole change: completed 1 at a quarter of a linear leg
            // gives 1.25.
            return static_cast<float>(j) + Evaluate(s.ease, s.position, d, s.overshoot, s.period);
        case LoopType::Restart:
        default: return Evaluate(s.ease, s.position, d, s.overshoot, s.period);
    }
}

// ---------------------------------------------------------------------------------------------
// Values

void TweenEngine::startUp(int32_t dense) {
    TweenState& s = at(dense);
    // Must happen once per tween: the code below turns change from the given value into a
    // difference, and a second pass would take that difference for the given value.
    s.flags |= kStartedUp;
    if (!ownerAlive(dense)) return;
    // These kinds read nothing from a target: a sequence has its items, and blends add differences
    // to whatever is there.
    if (s.kind == TweenKind::Sequence || s.kind == TweenKind::BlendValues || s.kind == TweenKind::BlendRotation) return;
    TweenCold& cold = coldOf(dense);
    if (s.kind == TweenKind::Text) {
        TextTweenData& t = *cold.text;
        t.startText = t.get ? t.get() : std::string();
        return;
    }
    TweenValue cur{};
    // Stays null when the owner is no Transform; the current value is then left at zero.
    auto* tr = (s.flags & kHasOwner) ? dynamic_cast<Transform*>(Object::Resolve(s.owner)) : nullptr;
    switch (s.target) {
        case TweenTarget::FloatPointer: cur[0] = *s.floatTarget; break;
        case TweenTarget::Setter:
            if (cold.get) cur = cold.get();
            break;
        case TweenTarget::LocalPosition:
        case TweenTarget::Position:
        case TweenTarget::LocalScale:
            if (tr) {
                Vector3 v = s.target == TweenTarget::LocalPosition ? tr->localPosition()
                            : s.target == TweenTarget::Position    ? tr->position()
                                                                   : tr->localScale();
                cur = {v.x, v.y, v.z, 0};
            }
            break;
        case TweenTarget::LocalRotation:
        case TweenTarget::Rotation:
            if (tr) {
                Quaternion q = s.target == TweenTarget::LocalRotation ? tr->localRotation() : tr->rotation();
                cur = {q.x, q.y, q.z, q.w};
            }
            break;
        case TweenTarget::None: break;
    }
    TweenState& st = at(dense);  // the getter may have created tweens
    if (st.kind == TweenKind::Rotation) {
        // change holds the end rotation itself
        if (st.flags & kFrom) {
            for (int i = 0; i < 4; ++i) st.start[i] = st.change[i];
            for (int i = 0; i < 4; ++i) st.change[i] = cur[static_cast<size_t>(i)];
        } else {
            for (int i = 0; i < 4; ++i) st.start[i] = cur[static_cast<size_t>(i)];
        }
        return;
    }
    // With the target at 2 and 10 given: plain gives start 2, change 8; relative gives start 2,
    // change 10; From gives start 10, change -8; relative From gives start 12, change -10.
    for (int i = 0; i < st.dims; ++i) {
        float now = cur[static_cast<size_t>(i)];
        float given = st.change[i];
        if (st.flags & kFrom) {
            st.start[i] = (st.flags & kRelative) ? now + given : given;
            st.change[i] = now - st.start[i];
        } else {
            st.start[i] = now;
            st.change[i] = (st.flags & kRelative) ? given : given - now;
        }
    }
}

bool TweenEngine::writeValue(int32_t dense) {
    // False means the tween is dead, by a lost owner or by what the write set off, and the caller
    // must stop.
    if (!ownerAlive(dense)) {
        killAt(dense);
        return false;
    }
    TweenState& s = at(dense);
    switch (s.kind) {
        case TweenKind::Sequence: renderSequence(dense); break;
        case TweenKind::Text: writeText(dense, legFraction(s)); break;
        default: writeValues(dense, legFraction(s)); break;
    }
    return aliveAt(dense);
}

void TweenEngine::writeValues(int32_t dense, float k) {
    TweenState& s = at(dense);
    float v[4] = {0, 0, 0, 0};
    Quaternion rot{};
    switch (s.kind) {
        case TweenKind::Rotation: {
            Quaternion a{s.start[0], s.start[1], s.start[2], s.start[3]};
            Quaternion b{s.change[0], s.change[1], s.change[2], s.change[3]};
            rot = SlerpUnclamped(a, b, k);
            break;
        }
        case TweenKind::BlendRotation: {
            TweenCold& cold = coldOf(dense);
            Quaternion now = Quaternion::Euler(s.change[0] * k, s.change[1] * k, s.change[2] * k);
            // The turn since the last write, found by undoing the earlier blend. It is laid over
            // the current rotation below, so other changes to the target survive.
            rot = now * Quaternion::Inverse(cold.accumulatedRotation);
            cold.accumulatedRotation = now;
            break;
        }
        case TweenKind::BlendValues: {
            TweenCold& cold = coldOf(dense);
            for (int i = 0; i < s.dims; ++i) {
                // Only the difference from the last write goes out, so several blends can share a
                // target. With start 0 and change 10, k = 0.3 writes 3, and k = 0.5 then writes 2.
                float a = s.start[i] + s.change[i] * k;
                v[i] = a - cold.accumulated[static_cast<size_t>(i)];
                cold.accumulated[static_cast<size_t>(i)] = a;
            }
            break;
        }
        default:
            for (int i = 0; i < s.dims; ++i) v[i] = s.start[i] + s.change[i] * k;
            break;
    }
    const bool blend = s.kind == TweenKind::BlendValues;
    const bool rotation = s.kind == TweenKind::Rotation || s.kind == TweenKind::BlendRotation;
    switch (s.target) {
        case TweenTarget::FloatPointer:
            if (blend) *s.floatTarget += v[0];
            else *s.floatTarget = v[0];
            break;
        // For blend kinds the setter receives the difference and has to add it itself.
        case TweenTarget::Setter: {
            TweenCold& cold = coldOf(dense);
            if (!cold.set) break;
            if (rotation) cold.set(TweenValue{rot.x, rot.y, rot.z, rot.w});
            else cold.set(TweenValue{v[0], v[1], v[2], v[3]});
            break;
        }
        case TweenTarget::LocalPosition:
        case TweenTarget::Position:
        case TweenTarget::LocalScale: {
            auto* tr = static_cast<Transform*>(Object::Resolve(s.owner));
            // NOTE: a tween never moves a transform to a non-finite place (zero scales, bad data).
            if (!tr || !Finite3(v)) break;
            Vector3 value{v[0], v[1], v[2]};
            if (s.target == TweenTarget::LocalPosition) tr->setLocalPosition(blend ? tr->localPosition() + value : value);
            else if (s.target == TweenTarget::Position) tr->setPosition(blend ? tr->position() + value : value);
            else tr->setLocalScale(blend ? tr->localScale() + value : value);
            break;
        }
        case TweenTarget::LocalRotation:
        case TweenTarget::Rotation: {
            auto* tr = static_cast<Transform*>(Object::Resolve(s.owner));
            // One test for all four parts: a NaN or infinity in any of them leaves the sum
            // non-finite.
            if (!tr || !std::isfinite(rot.x + rot.y + rot.z + rot.w)) break;
            bool local = s.target == TweenTarget::LocalRotation;
            Quaternion current = local ? tr->localRotation() : tr->rotation();
            Quaternion value = s.kind == TweenKind::BlendRotation ? rot * current : rot;
            if (local) tr->setLocalRotation(value);
            else tr->setRotation(value);
            break;
        }
        case TweenTarget::None: break;
    }
}

void TweenEngine::writeText(int32_t dense, float k) {
    TextTweenData& t = *coldOf(dense).text;
    int length = TextTyping::VisibleLength(t.endText, t.richText);
    // Rounds halves to the even number in the default rounding mode: length 5 at k = 0.5 gives 2.
    // The clamps are needed because k can leave 0..1.
    int n = static_cast<int>(std::nearbyint(static_cast<float>(length) * k));
    if (n < 0) n = 0;
    if (n > length) n = length;
    std::string text = TextTyping::Compose(t, n, [this] { return NextRandom(); });
    if (t.set) t.set(text);
}

// ---------------------------------------------------------------------------------------------
// Control

void TweenEngine::jump(int32_t dense, int completed, float position) {
    // Puts a started-up tween at a given place without stepping there. The loops skipped bring no
    // StepComplete, and kPlaying is left to the caller. Callers must run startUp() first, or the
    // write would use values that were not yet turned into start and change.
    TweenState& s = at(dense);
    const bool wasAtStart = s.completed == 0 && s.position == 0;
    const bool wasComplete = (s.flags & kComplete) != 0;
    s.completed = completed;
    s.position = position;
    const bool complete = s.loops != -1 && completed == s.loops;
    if (complete) s.flags |= kComplete;
    else s.flags &= ~kComplete;
    if (!writeValue(dense)) return;
    fire(dense, TweenCallback::Update);
    if (!aliveAt(dense)) return;
    if (completed == 0 && position == 0 && !wasAtStart) {
        fire(dense, TweenCallback::Rewind);
        if (!aliveAt(dense)) return;
    }
    // A tween that was already complete gets its value and Update again, but no second Complete.
    if (complete && !wasComplete) fire(dense, TweenCallback::Complete);
}

// Declares the index and leaves the function when the id is stale or the tween is nested, as a
// sequence alone moves its children. The bare return limits it to void functions.
#define BV_TWEEN_TOP_LEVEL(id, dense)                          \
    int32_t dense = denseOf(id);                               \
    if (dense < 0 || (at(dense).flags & kNested)) return

void TweenEngine::Play(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    TweenState& s = at(d);
    if (s.flags & kPlaying) return;
    bool backward = (s.flags & kBackward) != 0;
    bool atStart = s.completed == 0 && s.position == 0;
    // A tween already at the end it is heading for stays paused; forward that is completion,
    // backward the start.
    if ((!backward && !(s.flags & kComplete)) || (backward && !atStart)) {
        s.flags |= kPlaying;
        // Before the start or during a delay, the callback is left to advanceSlow(), which fires
        // it when movement really begins.
        if ((s.flags & kStarted) && (s.flags & kDelayDone)) fire(d, TweenCallback::Play);
    }
}

void TweenEngine::Pause(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    if (!(at(d).flags & kPlaying)) return;
    at(d).flags &= ~kPlaying;
    fire(d, TweenCallback::Pause);
}

void TweenEngine::TogglePause(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    if (at(d).flags & kPlaying) Pause(id);
    else Play(id);
}

void TweenEngine::PlayBackwards(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    TweenState& s = at(d);
    s.flags |= kBackward;
    // At the start there is nothing to run back through, so it stops without a callback.
    if (s.completed == 0 && s.position == 0) {
        s.flags &= ~kPlaying;
        return;
    }
    Play(id);
}

void TweenEngine::PlayForward(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    at(d).flags &= ~kBackward;
    // If the tween is already playing, this returns at once and the direction simply changes in
    // place.
    Play(id);
}

void TweenEngine::Rewind(TweenId id, bool includeDelay) {
    BV_TWEEN_TOP_LEVEL(id, d);
    TweenState& s = at(d);
    const bool wasPlaying = (s.flags & kPlaying) != 0;
    s.flags &= ~kPlaying;
    if (s.delay > 0) {
        if (includeDelay) {
            s.flags &= ~kDelayDone;
            // Tells advanceSlow() to fire Play once this repeated delay has passed.
            s.flags |= kDelayRearmed;
            s.delayElapsed = 0;
        } else {
            s.flags |= kDelayDone;
        }
    }
    // A tween already at its start is not written again. One that never started up is, so a From
    // tween shows its start value on a rewind.
    if (s.position > 0 || s.completed > 0 || !(s.flags & kStartedUp)) {
        if (!(s.flags & kStartedUp)) startUp(d);
        jump(d, 0, 0);
        if (!aliveAt(d)) return;
        if (wasPlaying) fire(d, TweenCallback::Pause);
    }
}

void TweenEngine::Restart(TweenId id, bool includeDelay, float newDelay) {
    BV_TWEEN_TOP_LEVEL(id, d);
    TweenState& s = at(d);
    s.flags &= ~kBackward;
    if (newDelay >= 0) {
        s.delay = newDelay;
        // Rewind() leaves the delay flags alone when the delay is zero, so a wait still open must
        // be ended here.
        if (newDelay == 0) s.flags |= kDelayDone;
    }
    // Noted first, as Rewind() clears kPlaying.
    const bool wasPaused = !(s.flags & kPlaying);
    Rewind(id, includeDelay);
    if (!aliveAt(d)) return;
    TweenState& after = at(d);
    after.flags |= kPlaying;
    if (wasPaused && (after.flags & kStarted) && (after.flags & kDelayDone)) fire(d, TweenCallback::Play);
}

void TweenEngine::Goto(TweenId id, float to, bool andPlay) {
    BV_TWEEN_TOP_LEVEL(id, d);
    if (!(to > 0)) to = 0;  // also NaN
    if (!(at(d).flags & kStartedUp)) startUp(d);
    TweenState& s = at(d);
    s.flags |= kDelayDone;
    const bool wasPlaying = (s.flags & kPlaying) != 0;
    if (andPlay) s.flags |= kPlaying;
    else s.flags &= ~kPlaying;
    const float dur = s.duration;
    int c;
    float pos;
    if (dur <= 0) {
        // With no length every finite tween is at its end, while an endless one has no last loop
        // and stays at zero.
        c = s.loops == -1 ? 0 : s.loops;
        pos = 0;
    } else {
        // With length 2 and to = 5: whole = 2 and pos = 1, the middle of the third leg. With only
        // 2 loops this becomes c = 2, pos = 2, the end.
        double whole = std::floor(static_cast<double>(to) / static_cast<double>(dur));
        // Converting a double that does not fit into an int is undefined, so the count is capped
        // first.
        c = whole > 2147483647.0 ? 2147483647 : static_cast<int>(whole);
        pos = std::fmod(to, dur);
        if (s.loops != -1 && c >= s.loops) {
            c = s.loops;
            pos = dur;
        } else if (pos >= dur) {
            pos = 0;
        }
    }
    jump(d, c, pos);
    if (!aliveAt(d)) return;
    if (wasPlaying && !andPlay) fire(d, TweenCallback::Pause);
}

void TweenEngine::Complete(TweenId id) {
    BV_TWEEN_TOP_LEVEL(id, d);
    // An endless tween has no end to go to, so Kill() with complete set just kills it.
    if (at(d).loops == -1) return;
    if (!(at(d).flags & kStartedUp)) startUp(d);
    TweenState& s = at(d);
    s.flags |= kDelayDone;
    const bool wasPlaying = (s.flags & kPlaying) != 0;
    jump(d, s.loops, s.duration > 0 ? s.duration : 0.0f);
    if (!aliveAt(d)) return;
    TweenState& after = at(d);
    // Cleared after the jump, so a callback that calls Play() does not keep the completed tween
    // running.
    after.flags &= ~kPlaying;
    if (after.flags & kAutoKill) killAt(d);
    else if (wasPlaying) fire(d, TweenCallback::Pause);
}

void TweenEngine::Kill(TweenId id, bool complete) {
    BV_TWEEN_TOP_LEVEL(id, d);
    if (complete) {
        Complete(id);
        // Complete() has already killed an auto-kill tween by now.
        if (!aliveAt(d)) return;
    }
    killAt(d);
}

#undef BV_TWEEN_TOP_LEVEL

void TweenEngine::KillAll() {
    // The size is read each time round, so tweens created by Kill callbacks are killed too. Nested
    // ones go with their sequence.
    for (int32_t i = 0; i < static_cast<int32_t>(m_States.size()); ++i)
        if (aliveAt(i) && !(at(i).flags & kNested)) killAt(i);
}

int TweenEngine::KillTweensOf(const Object* obj) {
    if (!obj) return 0;
    ObjectRef ref = obj->ref();
    int n = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(m_States.size()); ++i) {
        const TweenState& s = at(i);
        // Nested tweens of this owner are passed over and not counted; they end with their
        // sequence or at their own next write.
        if ((s.flags & kAlive) && (s.flags & kHasOwner) && s.owner == ref && !(s.flags & kNested)) {
            killAt(i);
            ++n;
        }
    }
    return n;
}

void TweenEngine::killAt(int32_t dense) {
    TweenState& s = at(dense);
    // A second kill is ignored, so the Kill callback comes once.
    if (!(s.flags & kAlive)) return;
    s.flags &= ~(kAlive | kPlaying);
    // Makes every id of this tween stale at once; the slot itself is not reused before compact().
    ++m_Slots[s.slot].generation;
    m_NeedsCompact = true;
    if (s.kind == TweenKind::Sequence) {
        // Children die with their sequence.
        std::vector<SequenceItem> items = coldOf(dense).sequence->items;
        // Runs over a copy, because a child's Kill callback can run other code in the middle of
        // the loop. Children come first, so their callbacks fire before the sequence's own.
        for (const SequenceItem& item : items) {
            int32_t cd = denseOf(item.id);
            if (cd >= 0) killAt(cd);
        }
    }
    // During an update the callback waits until all tweens have stepped; outside one it fires
    // right away.
    if (m_Updating) m_PendingKills.push_back(static_cast<uint32_t>(dense));
    else fire(dense, TweenCallback::Kill);
}

void TweenEngine::flushKills() {
    // Kill callbacks may kill more tweens; those land outside the update and fire at once.
    std::vector<uint32_t> pending;
    // Emptied into a local list, so the queue is free for new entries while this one is worked
    // through.
    pending.swap(m_PendingKills);
    for (uint32_t dense : pending) fire(static_cast<int32_t>(dense), TweenCallback::Kill);
}

void TweenEngine::compact() {
    m_NeedsCompact = false;
    size_t w = 0;
    for (size_t r = 0; r < m_States.size(); ++r) {
        if (m_States[r].flags & kAlive) {
            // Living records move down over the gaps and keep their order, and their slots learn
            // the new index. An index held across this call would point at the wrong tween.
            if (w != r) m_States[w] = m_States[r];
            m_Slots[m_States[w].slot].dense = static_cast<uint32_t>(w);
            ++w;
        } else {
            Slot& sl = m_Slots[m_States[r].slot];
            sl.used = false;
            // Drops the callbacks and other cold data, which had to last until the Kill callback
            // was done.
            sl.cold = TweenCold{};
            m_FreeSlots.push_back(m_States[r].slot);
        }
    }
    m_States.resize(w);
}

// ---------------------------------------------------------------------------------------------
// Queries

float TweenEngine::Position(TweenId id) const {
    const TweenState* s = State(id);
    return s ? s->position : 0.0f;
}

float TweenEngine::Elapsed(TweenId id, bool includeLoops) const {
    const TweenState* s = State(id);
    if (!s) return 0;
    if (!includeLoops) return s->position;
    // At a leg's end completed already includes that leg. With length 2, completed 3 and position
    // 2 this gives 2 * 2 + 2 = 6, not 8.
    int c = s->completed - (s->position >= s->duration ? 1 : 0);
    if (c < 0) c = 0;
    return static_cast<float>(c) * s->duration + s->position;
}

float TweenEngine::ElapsedPercentage(TweenId id, bool includeLoops) const {
    const TweenState* s = State(id);
    if (!s) return 0;
    if (includeLoops) {
        float total = s->duration * static_cast<float>(s->loops);
        // Endless and zero-length tweens have no total to divide by and report 0.
        if (s->loops == -1 || total <= 0) return 0;
        return Elapsed(id, true) / total;
    }
    return s->duration > 0 ? s->position / s->duration : 0.0f;
}

float TweenEngine::Duration(TweenId id, bool includeLoops) const {
    const TweenState* s = State(id);
    if (!s) return 0;
    if (!includeLoops) return s->duration;
    if (s->loops == -1) return std::numeric_limits<float>::infinity();
    return s->duration * static_cast<float>(s->loops);
}

int TweenEngine::CompletedLoops(TweenId id) const {
    const TweenState* s = State(id);
    return s ? s->completed : 0;
}

bool TweenEngine::IsPlaying(TweenId id) const {
    const TweenState* s = State(id);
    // A stale id reports false, as in the queries below, so a completed tween that was auto-killed
    // no longer reads as complete.
    return s && (s->flags & kPlaying);
}

bool TweenEngine::IsComplete(TweenId id) const {
    const TweenState* s = State(id);
    return s && (s->flags & kComplete);
}

bool TweenEngine::IsBackwards(TweenId id) const {
    const TweenState* s = State(id);
    return s && (s->flags & kBackward);
}

}  // namespace bv
