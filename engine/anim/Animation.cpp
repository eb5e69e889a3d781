/*
 * Advances named clip states and writes their blended pose to the object and its children. Play
 * and CrossFade only set flags, weights and fade targets on the states; Step then does the work
 * each frame. It moves fades and times, fires the events passed, calls Sample, and finally
 * switches off states that have finished. Sample first gathers the weighted values per target and
 * property, then writes them, so clips driving the same property blend instead of overwriting one
 * another.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/content/AssetBundleService.h"
#include "engine/content/AssetResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace bv {

// Reusing a name swaps the clip inside the existing state, which keeps its time, speed and weight.
// This also keeps names unique, as the lookups by name expect.
void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
    if (!c) return;
    if (AnimationState* s = State(name)) {
        s->clip = std::move(c);
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name = name;
    s->clip = std::move(c);
    m_States.push_back(std::move(s));
}

// Destroys the state, so a pointer obtained earlier from State() for this name must not be used
// afterwards.
void Animation::RemoveClip(const std::string& name) {
    m_States.erase(std::remove_if(m_States.begin(), m_States.end(), [&](auto& s) { return s->name == name; }), m_States.end());
}

void Animation::CopyClipsFrom(const Animation& src) {
    m_States.clear();
    for (const auto& s : src.m_States) {
        AddClip(s->clip, s->name);
        // back() is the state just added only because each source state holds a clip under a
        // distinct name, which makes AddClip append.
        m_States.back()->speed = s->speed;
        m_States.back()->wrapMode = s->wrapMode;
    }
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
    for (const auto& s : m_States)
        if (s->name == name) return s->clip;
    return nullptr;
}

AnimationState* Animation::State(const std::string& name) {
    for (auto& s : m_States)
        if (s->name == name) return s.get();
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = State(name);
    if (!target) return false;
    for (auto& s : m_States) {
        if (s.get() == target) continue;
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
    }
    // A clip that is already running is not marked as just started, so playing it again neither
    // rewinds it nor repeats an event at its current time.
    if (!target->enabled) target->m_JustStarted = true;
    target->enabled = true;
    target->weight = 1;
    target->m_FadeTarget = 1;
    // Cancels any fade in progress; otherwise Step would go on moving the weight.
    target->m_FadeSpeed = 0;
    return true;
}

bool Animation::Play() {
    if (clip) {
        // Matched by pointer, because the clip may be registered under a name other than its own.
        for (auto& s : m_States)
            if (s->clip == clip) return Play(s->name);
        AddClip(clip, clip->name());
        return Play(clip->name());
    }
    return !m_States.empty() && Play(m_States.front()->name);
}

bool Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* target = State(name);
    if (!target) return false;
    // Written as a negation so that NaN, like zero or a negative length, switches at once and
    // never reaches the division below.
    if (!(fadeLength > 0)) return Play(name);
    for (auto& s : m_States) {
        // Weight units per second: a fade of 0.5 s gives 2, so a 0.1 s step moves a weight by 0.2.
        // A clip already fading continues from its present weight.
        s->m_FadeSpeed = 1.0f / fadeLength;
        s->m_FadeTarget = s.get() == target ? 1.0f : 0.0f;
    }
    if (!target->enabled) {
        target->enabled = true;
        target->weight = 0;
        target->m_JustStarted = true;
    }
    return true;
}

void Animation::Stop() {
    for (auto& s : m_States) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = State(name)) {
        s->enabled = false;
        s->time = 0;
        s->weight = 0;
    }
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : m_States)
        if (s->name == name) return s->enabled;
    return false;
}

bool Animation::isPlaying() const {
    return std::any_of(m_States.begin(), m_States.end(), [](auto& s) { return s->enabled; });
}

// The most specific setting wins: the state, then its clip, then the component. Default at all
// three levels means Once, so callers never receive Default.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (s.clip && s.clip->wrapMode != WrapMode::Default) return s.clip->wrapMode;
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    Engine* e = Engine::current();
    if (e) Step(e->time().deltaTime);
}

// Fires events in the interval (from, to], so one on a frame boundary fires once. The first step
// after a start also includes from itself, or an event at time 0 would be missed. With a negative
// speed to lies before from and nothing fires.
void Animation::fireEvents(AnimationState& s, float from, float to, WrapMode wrap) {
    const auto& events = s.clip->events;
    if (events.empty() || m_Listeners.empty()) return;
    const float length = s.clip->length;
    auto fire = [&](const AnimationEvent& ev) {
        auto listeners = m_Listeners;  // a listener may add another
        for (auto& l : listeners) l(ev);
    };
    bool includeStart = s.m_JustStarted;
    if (wrap == WrapMode::Loop || wrap == WrapMode::PingPong) {
        if (length <= 0) return;
        // Unwrapped time: one pass per length; PingPong passes alternate direction.
        double lo = std::floor(from / length), hi = std::floor(to / length);
        // Caps the work of one huge step at 64 passes; events in later passes of that step do not
        // fire.
        for (double pass = lo; pass <= hi && pass - lo < 64; ++pass) {
            double base = pass * length;
            bool backward = wrap == WrapMode::PingPong && static_cast<long long>(pass) % 2 != 0;
            for (size_t i = 0; i < events.size(); ++i) {
                const AnimationEvent& ev = events[backward ? events.size() - 1 - i : i];
                // For length 2 and an event at 0.5, the backward pass 1 meets it at 2 + 1.5 = 3.5.
                // Walking the list in reverse there keeps the events in playing order.
                double at = base + (backward ? length - ev.time : ev.time);
                if ((at > from || (includeStart && at == from)) && at <= to) fire(ev);
            }
        }
        return;
    }
    float end = std::min(to, length);
    // ClampForever parks the time at the clip's length, and the strict comparison keeps an event
    // at the very end from firing again.
    for (const AnimationEvent& ev : events)
        if ((ev.time > from || (includeStart && ev.time == from)) && ev.time <= end) fire(ev);
}

void Animation::Step(float dt) {
    for (auto& sp : m_States) {
        AnimationState& s = *sp;
        if (!s.enabled || !s.clip) continue;
        if (s.m_FadeSpeed > 0) {
            float step = s.m_FadeSpeed * dt;
            s.weight = s.weight < s.m_FadeTarget ? std::min(s.m_FadeTarget, s.weight + step)
                                                 : std::max(s.m_FadeTarget, s.weight - step);
        }
        float from = s.time;
        float advance = dt * s.speed;
        // A NaN or infinite speed or step would spoil the time for good, so the clip stands still
        // for this frame.
        if (!std::isfinite(advance)) advance = 0;
        s.time = from + advance;
        fireEvents(s, from, s.time, effectiveWrap(s));
        s.m_JustStarted = false;
    }
    Sample();
    // Clips that ran out, and clips faded out, stop after their last pose was written.
    for (auto& sp : m_States) {
        AnimationState& s = *sp;
        if (!s.enabled || !s.clip) continue;
        // Loop and PingPong times are left to grow past the length; Sample and fireEvents fold
        // them when needed.
        WrapMode wrap = effectiveWrap(s);
        if (wrap == WrapMode::Once && s.time >= s.clip->length) {
            s.enabled = false;
            s.time = 0;
        } else if (wrap == WrapMode::ClampForever && s.time > s.clip->length) {
            s.time = s.clip->length;
        }
        // The exact comparison with 0 works because the fade's min and max return the target
        // itself once it is reached.
        if (s.m_FadeSpeed > 0 && s.m_FadeTarget == 0 && s.weight <= 0) {
            s.enabled = false;
            s.time = 0;
        }
    }
}

std::shared_ptr<Sprite> Animation::spriteAt(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = m_Sprites.find(path);
    if (it != m_Sprites.end()) return it->second;
    std::string error;
    auto sprite = std::dynamic_pointer_cast<Sprite>(AssetResolver::Default().Resolve(path, AssetType::Of<Sprite>(), &error));
    if (!sprite) Log::Warning("Animation: sprite " + path + " not found: " + error);
    // A failed lookup is cached as null too, so a missing sprite is resolved and warned about once
    // per path, not every frame.
    m_Sprites[path] = sprite;
    return sprite;
}

void Animation::Sample() {
    // The scratch list keeps its capacity from frame to frame, so sampling allocates nothing once
    // the first frame has sized it. NOTE: taken out while in use: writing a pose can activate
    // objects whose scripts sample again.
    std::vector<Accum> out;
    out.swap(m_Accum);
    out.clear();
    for (auto& sp : m_States) {
        AnimationState& s = *sp;
        if (!s.enabled || !s.clip || s.weight <= 0) continue;
        const float length = s.clip->length;
        float t = s.time;
        switch (effectiveWrap(s)) {
            case WrapMode::Loop: t = length > 0 ? std::fmod(t, length) : 0; break;
            case WrapMode::PingPong: {
                if (length <= 0) {
                    t = 0;
                    break;
                }
                float m = std::fmod(t, 2 * length);
                // Folds the return trip: for length 2, t = 3.5 lies past the turn and samples 4 -
                // 3.5 = 0.5.
                t = m > length ? 2 * length - m : m;
                break;
            }
            default: t = std::clamp(t, 0.0f, length); break;
        }
        for (const ClipCurve& c : s.clip->curves) {
            Transform* target = c.path.empty() ? transform() : transform()->Find(c.path);
            if (!target) continue;
            auto it = std::find_if(out.begin(), out.end(), [&](const Accum& a) { return a.target == target && a.property == c.property; });
            if (it == out.end()) {
                Accum fresh;
                fresh.target = target;
                fresh.property = c.property;
                out.push_back(std::move(fresh));
                it = out.end() - 1;
            }
            float v[4] = {0, 0, 0, 0};
            size_t key = 0;
            c.Evaluate(t, v, &key);
            for (int d = 0; d < 4; ++d) it->sum[d] += v[d] * s.weight;
            it->weight += s.weight;
            // Only a strictly greater weight takes over, so on a tie the clip added first supplies
            // the sprite or active flag.
            if (s.weight > it->bestWeight) {
                it->bestWeight = s.weight;
                std::copy(v, v + 4, it->best);
                it->bestReference = &c.keys[key].reference;
                it->bestClip = s.clip;
            }
        }
    }
    for (Accum& a : out) {
        float v[4];
        // Dividing by the total weight normalises the blend: 10 at weight 1 and 40 at weight 0.5
        // give 30 / 1.5 = 20. The total is above zero because states without weight were skipped.
        for (int d = 0; d < 4; ++d) v[d] = a.sum[d] / a.weight;
        bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
        switch (a.property) {
            case AnimatedProperty::LocalPosition:
                if (finite) a.target->setLocalPosition({v[0], v[1], v[2]});
                break;
            case AnimatedProperty::LocalEulerAngles:
                if (finite) a.target->setLocalEulerAngles({v[0], v[1], v[2]});
                break;
            case AnimatedProperty::LocalScale:
                if (finite) a.target->setLocalScale({v[0], v[1], v[2]});
                break;
            case AnimatedProperty::Color:
                if (Graphic* g = a.target->gameObject()->GetComponent<Graphic>(); g && finite) g->setColor({v[0], v[1], v[2], v[3]});
                break;
            case AnimatedProperty::Sprite:
                if (Image* img = a.target->gameObject()->GetComponent<Image>())
                    img->setSprite(spriteAt(a.bestReference ? *a.bestReference : std::string()));
                break;
            case AnimatedProperty::Active: a.target->gameObject()->SetActive(a.best[0] >= 0.5f); break;
        }
    }
    // Entries remain in the list until the next call, so the clips they hold live at least that
    // long.
    m_Accum.swap(out);
}

}  // namespace bv
