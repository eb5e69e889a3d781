#pragma once
// Factories of tweens: values through a getter/setter pair, transform shortcuts, blendables, text
// typing, sequences and the jump. Each returns a playing tween that first advances at the next
// engine update; pass an engine to create it there instead of in the current engine's.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/tweening/Tweener.h"

namespace bv {

class Transform;

class Tweens {
public:
    // A float in memory: the fast form (the caller keeps the float alive, or names its owner).
    static Tweener To(float* target, float end, float duration, const Object* owner = nullptr, TweenEngine* engine = nullptr);
    static Tweener To(std::function<float()> get, std::function<void(float)> set, float end, float duration,
                      const Object* owner = nullptr, TweenEngine* engine = nullptr);
    static Tweener To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration,
                      const Object* owner = nullptr, TweenEngine* engine = nullptr);
    static Tweener To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
                      const Object* owner = nullptr, TweenEngine* engine = nullptr);
    static Tweener To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                      const Object* owner = nullptr, TweenEngine* engine = nullptr);
    // The shortest way to the end rotation.
    static Tweener To(std::function<Quaternion()> get, std::function<void(Quaternion)> set, Quaternion end,
                      float duration, const Object* owner = nullptr, TweenEngine* engine = nullptr);

    // Transforms; each tween dies with its transform.
    static Tweener Move(Transform* t, Vector3 end, float duration);
    static Tweener LocalMove(Transform* t, Vector3 end, float duration);
    static Tweener Scale(Transform* t, Vector3 end, float duration);
    // To Euler angles by the shortest way.
    static Tweener Rotate(Transform* t, Vector3 endEuler, float duration);
    static Tweener LocalRotate(Transform* t, Vector3 endEuler, float duration);

    // Blendables: each write adds its step, so several tweens on one property add up.
    static Tweener MoveBy(Transform* t, Vector3 by, float duration);
    static Tweener LocalMoveBy(Transform* t, Vector3 by, float duration);
    static Tweener ScaleBy(Transform* t, Vector3 by, float duration);
    // Full turns are kept: (0, 0, 720) turns twice.
    static Tweener RotateBy(Transform* t, Vector3 byEuler, float duration);
    static Tweener LocalRotateBy(Transform* t, Vector3 byEuler, float duration);
    // Δ = end − the colour now, fixed at creation.
    static Tweener BlendColor(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
                              const Object* owner = nullptr, TweenEngine* engine = nullptr);

    // Types the end text over the duration.
    static Tweener Text(std::function<std::string()> get, std::function<void(const std::string&)> set,
                        std::string endText, float duration, bool richText = true,
                        ScrambleMode scramble = ScrambleMode::None, bool relative = false,
                        const Object* owner = nullptr, std::string scrambleChars = {}, TweenEngine* engine = nullptr);

    static TweenSequence Sequence(TweenEngine* engine = nullptr);
    // A jump to end: count arcs of height power over duration, in world or local space.
    static TweenSequence Jump(Transform* t, Vector3 end, float power, int count, float duration, bool local = false);

    // Creates a value tween of up to four floats through a setter.
    static Tweener Values(std::function<TweenValue()> get, std::function<void(const TweenValue&)> set,
                          TweenValue end, uint8_t dims, float duration, const Object* owner, TweenEngine* engine);
};

}  // namespace bv
