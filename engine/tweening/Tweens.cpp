/*
 * Builds tweens by creating a record in an engine, putting the end value into its state and, where
 * functions or text are needed, filling its cold record before the handle is returned. Typed
 * overloads pack their values into four floats and unpack them again in the setter. The transform
 * shortcuts use the current engine and differ only in kind, target and end value. The jump
 * combines three ordinary float tweens in a sequence and adds the climb to the end height in an
 * update callback.
 */
#include "engine/tweening/Tweens.h"

#include "engine/core/Transform.h"

namespace bv {

namespace {

TweenEngine& EngineOr(TweenEngine* engine) { return engine ? *engine : TweenEngine::Current(); }

// Common start of the tweens made here, apart from sequences. The end goes into change as given: a
// final value for Values and Rotation, and already the Δ for the blendables.
Tweener Make(TweenEngine& engine, TweenKind kind, TweenTarget target, uint8_t dims, float duration,
             const TweenValue& end, const Object* owner) {
    // A negative or non-finite length would never end; it plays as an instant tween.
    if (!(duration >= 0) || !std::isfinite(duration)) duration = 0;
    TweenId id = engine.Create(kind, target, dims, duration);
    TweenState* s = engine.State(id);
    for (int i = 0; i < 4; ++i) s->change[i] = end[static_cast<size_t>(i)];
    if (owner) engine.SetOwner(id, owner);
    return Tweener(&engine, id);
}

Tweener TransformTween(Transform* t, TweenKind kind, TweenTarget target, TweenValue end, float duration) {
    TweenEngine& engine = TweenEngine::Current();
    Tweener tw = Make(engine, kind, target, 3, duration, end, t);
    // The tween is created first and then killed, so a null transform still gives a handle whose
    // further settings can be chained without effect.
    if (!t) tw.Kill();  // nothing to move
    return tw;
}

// Packs the rotation in x, y, z, w order, the same order the quaternion overload of To uses.
TweenValue Euler(Vector3 e) {
    Quaternion q = Quaternion::Euler(e);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

Tweener Tweens::Values(std::function<TweenValue()> get, std::function<void(const TweenValue&)> set, TweenValue end,
                       uint8_t dims, float duration, const Object* owner, TweenEngine* engine) {
    TweenEngine& e = EngineOr(engine);
    Tweener t = Make(e, TweenKind::Values, TweenTarget::Setter, dims, duration, end, owner);
    // Filled in before the handle is returned, so the pair is in place when the tween first
    // advances.
    TweenCold* cold = e.Cold(t.id());
    cold->get = std::move(get);
    cold->set = std::move(set);
    return t;
}

Tweener Tweens::To(float* target, float end, float duration, const Object* owner, TweenEngine* engine) {
    TweenEngine& e = EngineOr(engine);
    Tweener t = Make(e, TweenKind::Values, TweenTarget::FloatPointer, 1, duration, {end, 0, 0, 0}, owner);
    e.State(t.id())->floatTarget = target;
    // With no float to write, the caller gets a handle that reads as dead.
    if (!target) t.Kill();
    return t;
}

Tweener Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                   const Object* owner, TweenEngine* engine) {
    // Only the first float carries the value; dims is 1 and the other three stay zero.
    return Values([get = std::move(get)] { return TweenValue{get(), 0, 0, 0}; },
                  [set = std::move(set)](const TweenValue& v) { set(v[0]); }, {end, 0, 0, 0}, 1, duration, owner, engine);
}

Tweener Tweens::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration,
                   const Object* owner, TweenEngine* engine) {
    return Values(
        [get = std::move(get)] {
            Vector2 v = get();
            return TweenValue{v.x, v.y, 0, 0};
        },
        [set = std::move(set)](const TweenValue& v) { set(Vector2{v[0], v[1]}); }, {end.x, end.y, 0, 0}, 2, duration,
        owner, engine);
}

Tweener Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
                   const Object* owner, TweenEngine* engine) {
    return Values(
        [get = std::move(get)] {
            Vector3 v = get();
            return TweenValue{v.x, v.y, v.z, 0};
        },
        [set = std::move(set)](const TweenValue& v) { set(Vector3{v[0], v[1], v[2]}); }, {end.x, end.y, end.z, 0}, 3,
        duration, owner, engine);
}

Tweener Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                   const Object* owner, TweenEngine* engine) {
    return Values(
        [get = std::move(get)] {
            Color c = get();
            return TweenValue{c.r, c.g, c.b, c.a};
        },
        [set = std::move(set)](const TweenValue& v) { set(Color{v[0], v[1], v[2], v[3]}); },
        {end.r, end.g, end.b, end.a}, 4, duration, owner, engine);
}

Tweener Tweens::To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                   float duration, const Object* owner, TweenEngine* engine) {
    // Does not go through Values, because blending the four components one by one would not keep a
    // proper rotation on the way; the Rotation kind turns from start to end instead.
    TweenEngine& e = EngineOr(engine);
    Tweener t = Make(e, TweenKind::Rotation, TweenTarget::Setter, 4, duration, {end.x, end.y, end.z, end.w}, owner);
    TweenCold* cold = e.Cold(t.id());
    cold->get = [get = std::move(get)] {
        Quaternion q = get();
        return TweenValue{q.x, q.y, q.z, q.w};
    };
    cold->set = [set = std::move(set)](const TweenValue& v) { set(Quaternion{v[0], v[1], v[2], v[3]}); };
    return t;
}

Tweener Tweens::Move(Transform* t, Vector3 end, float duration) {
    return TransformTween(t, TweenKind::Values, TweenTarget::Position, {end.x, end.y, end.z, 0}, duration);
}

Tweener Tweens::LocalMove(Transform* t, Vector3 end, float duration) {
    return TransformTween(t, TweenKind::Values, TweenTarget::LocalPosition, {end.x, end.y, end.z, 0}, duration);
}

Tweener Tweens::Scale(Transform* t, Vector3 end, float duration) {
    return TransformTween(t, TweenKind::Values, TweenTarget::LocalScale, {end.x, end.y, end.z, 0}, duration);
}

// The angles become a quaternion at creation, so full turns are lost: an end of (0, 0, 360) is the
// same rotation as (0, 0, 0). RotateBy keeps them.
Tweener Tweens::Rotate(Transform* t, Vector3 endEuler, float duration) {
    return TransformTween(t, TweenKind::Rotation, TweenTarget::Rotation, Euler(endEuler), duration);
}

Tweener Tweens::LocalRotate(Transform* t, Vector3 endEuler, float duration) {
    return TransformTween(t, TweenKind::Rotation, TweenTarget::LocalRotation, Euler(endEuler), duration);
}

// by is the whole distance, not a destination. With by.x = 4, a write that takes the accumulator
// from 1 to 1.5 adds 0.5 to the x the transform has at that moment.
Tweener Tweens::MoveBy(Transform* t, Vector3 by, float duration) {
    return TransformTween(t, TweenKind::BlendValues, TweenTarget::Position, {by.x, by.y, by.z, 0}, duration);
}

Tweener Tweens::LocalMoveBy(Transform* t, Vector3 by, float duration) {
    return TransformTween(t, TweenKind::BlendValues, TweenTarget::LocalPosition, {by.x, by.y, by.z, 0}, duration);
}

Tweener Tweens::ScaleBy(Transform* t, Vector3 by, float duration) {
    return TransformTween(t, TweenKind::BlendValues, TweenTarget::LocalScale, {by.x, by.y, by.z, 0}, duration);
}

// The angles are passed as they are rather than through Euler(), since a quaternion could not tell
// 720 degrees from 0.
Tweener Tweens::RotateBy(Transform* t, Vector3 byEuler, float duration) {
    return TransformTween(t, TweenKind::BlendRotation, TweenTarget::Rotation, {byEuler.x, byEuler.y, byEuler.z, 0},
                          duration);
}

Tweener Tweens::LocalRotateBy(Transform* t, Vector3 byEuler, float duration) {
    return TransformTween(t, TweenKind::BlendRotation, TweenTarget::LocalRotation,
                          {byEuler.x, byEuler.y, byEuler.z, 0}, duration);
}

Tweener Tweens::BlendColor(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                           const Object* owner, TweenEngine* engine) {
    TweenEngine& e = EngineOr(engine);
    // Has to be read before get is moved into the setter below. Without a getter, Δ is measured
    // from a default Color.
    Color now = get ? get() : Color{};
    Color delta = end - now;
    Tweener t = Make(e, TweenKind::BlendValues, TweenTarget::Setter, 4, duration, {delta.r, delta.g, delta.b, delta.a},
                     owner);
    TweenState* s = e.State(t.id());
    s->flags |= tween_flags::kStartedUp;  // the accumulator starts at zero; Δ is fixed already
    TweenCold* cold = e.Cold(t.id());
    // The setter receives the step since the last write, not a colour, and adds it to the colour
    // read just then. If red goes from 0.2 to 0.8, Δ is 0.6; should something else add 0.1
    // meanwhile, red ends at 0.9.
    cold->set = [get = std::move(get), set = std::move(set)](const TweenValue& step) {
        if (!get || !set) return;
        Color c = get();
        set(Color{c.r + step[0], c.g + step[1], c.b + step[2], c.a + step[3]});
    };
    return t;
}

Tweener Tweens::Text(std::function<std::string()> get, std::function<void(const std::string&)> set,
                     std::string endText, float duration, bool richText, ScrambleMode scramble, bool relative,
                     const Object* owner, std::string scrambleChars, TweenEngine* engine) {
    TweenEngine& e = EngineOr(engine);
    // The numeric end stays zero because the strings, with their own getter and setter, travel in
    // TextTweenData and not in the cold record's get and set.
    Tweener t = Make(e, TweenKind::Text, TweenTarget::Setter, 1, duration, {0, 0, 0, 0}, owner);
    auto data = std::make_unique<TextTweenData>();
    data->endText = std::move(endText);
    data->richText = richText;
    data->scramble = scramble;
    data->relative = relative;
    data->scrambleChars = std::move(scrambleChars);
    data->get = std::move(get);
    data->set = std::move(set);
    e.Cold(t.id())->text = std::move(data);
    return t;
}

TweenSequence Tweens::Sequence(TweenEngine* engine) {
    TweenEngine& e = EngineOr(engine);
    // Begins with length 0 and no target of its own; the content comes from the tweens added
    // through the returned handle.
    TweenId id = e.Create(TweenKind::Sequence, TweenTarget::None, 0, 0);
    return TweenSequence(&e, id);
}

// Runs three tweens side by side: x and z go straight to the end, while y bounces by power and has
// the climb to end.y added on top of each update.
TweenSequence Tweens::Jump(Transform* t, Vector3 end, float power, int count, float duration, bool local) {
    TweenEngine& engine = TweenEngine::Current();
    TweenSequence seq = Sequence(&engine);
    if (!t) {
        seq.Kill();
        return seq;
    }
    // At least one arc, as count also divides the length of a leg below.
    if (count < 1) count = 1;
    if (!(duration >= 0) || !std::isfinite(duration)) duration = 0;
    seq.SetTarget(t);
    seq.SetEase(Ease::OutQuad);
    // The lambdas outlive this call, so they keep a handle and test it at each use. With the
    // transform gone, read gives a zero vector and write does nothing.
    Handle<Transform> handle(t);
    auto read = [handle, local]() {
        Transform* tr = handle.get();
        return tr ? (local ? tr->localPosition() : tr->position()) : Vector3{};
    };
    auto write = [handle, local](Vector3 v) {
        if (Transform* tr = handle.get()) {
            if (local) tr->setLocalPosition(v);
            else tr->setPosition(v);
        }
    };
    // One child per axis so each writes only its own coordinate.
    auto axis = [&](int which, float to, float length) {
        return To([read, which] { Vector3 v = read(); return which == 0 ? v.x : which == 1 ? v.y : v.z; },
                  [read, write, which](float value) {
                      // Reads the position anew and replaces one coordinate, so the x and z tweens
                      // keep whatever height y has set, in whichever order the three run.
                      Vector3 v = read();
                      (which == 0 ? v.x : which == 1 ? v.y : v.z) = value;
                      write(v);
                  },
                  to, length, t, &engine);
    };
    // Linear replaces the default ease so that the ground speed stays even across all arcs.
    Tweener x = axis(0, end.x, duration).SetEase(Ease::Linear);
    Tweener z = axis(2, end.z, duration).SetEase(Ease::Linear);
    // Each arc is two legs, up and down: 3 arcs in 1.5 seconds make 6 legs of 0.25 seconds.
    Tweener y = axis(1, power, duration / static_cast<float>(2 * count));
    // Relative makes power a height above the start rather than a world height. The even number of
    // Yoyo legs brings the arc back to the start height, leaving the climb alone to decide where
    // the jump lands.
    y.SetRelative(true).SetEase(Ease::OutQuad).SetLoops(2 * count, LoopType::Yoyo);
    // The climb from the start height to the end height rides on the arcs.
    auto startY = std::make_shared<float>(0.0f);
    const float endY = end.y;
    // Read when y starts, not when the jump is built, so movement before then is taken into
    // account. The shared pointer lets the update callback see the value this one stores.
    y.OnStart([startY, read] { *startY = read().y; });
    // A handle is weak, so the callback holding one to its own tween does not keep that tween
    // alive.
    Tweener yc = y;
    y.OnUpdate([yc, startY, endY, read, write] {
        float e = yc.ElapsedPercentage(true);
        Vector3 v = read();
        // The y tween has just written start plus arc, so the climb is added in full each time and
        // does not pile up. From height 2 to 5 with power 3 and one arc, halfway gives 2 + 3 + 3 ·
        // 0.75 = 7.25; at the end the arc is 0 and y is 5.
        v.y += (endY - *startY) * Evaluate(Ease::OutQuad, e, 1.0f, kDefaultOvershoot, 0.0f);
        write(v);
    });
    seq.Insert(0, x).Insert(0, y).Insert(0, z);
    return seq;
}

}  // namespace bv
