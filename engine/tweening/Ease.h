/*
 * Turns a time within a leg into an eased fraction, normally 0 at the start and 1 at the end,
 * though back and elastic curves leave that range on the way. One switch picks the formula; the
 * short ones are written in place, while elastic and flash ids go to functions in the source file.
 * Nothing here keeps state, so a result depends on the arguments alone. The length d must not be
 * zero, as nearly every curve divides by it; the tween engine answers zero-length tweens before it
 * gets here.
 */
#pragma once
// The easing curves, by the ids that packs, templates and scripts store. Evaluate is inline and
// switch-dispatched because the tween loop calls it once per tween per frame.
// NOTE: float arithmetic in the order written, transcendental functions in double on the float
// argument, so that stepped tests reproduce values exactly on every build.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bv {

// The numbers are stored outside the program, so an entry must keep its value. The name table is
// indexed by them and IsFlashEase() tests a range, so both depend on this order.
enum class Ease : int32_t {
    Unset = 0, Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
    INTERNAL_Zero, INTERNAL_Custom,
};

// How a later loop relates to the first: Restart repeats it, Yoyo runs every second one in
// reverse, and Incremental continues from where the last one ended.
enum class LoopType : int32_t { Restart = 0, Yoyo = 1, Incremental = 2 };

// With this overshoot InBack dips to about -0.1 near x = 0.42, that is, 10% past the start.
constexpr float kDefaultOvershoot = 1.70158f;

// Name of an id ("OutQuad"), or empty outside 0..37.
std::string_view EaseName(int id);
std::optional<Ease> EaseFromName(std::string_view name);
inline bool IsValidEaseId(int id) { return id >= 0 && id <= 37; }
// Relies on the four flash entries being neighbours in the enum. SetEase() uses it to make the
// flash count whole and non-zero before FlashEase() divides by it.
inline bool IsFlashEase(Ease e) { return e >= Ease::Flash && e <= Ease::InOutFlash; }
std::string_view LoopTypeName(int type);

namespace ease_detail {

constexpr float kEasePi = 3.14159265358979f;
constexpr float kEaseHalfPi = 1.57079632679490f;
constexpr float kEaseTwoPi = 6.28318530717959f;

inline float Cos(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }
inline float Sin(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
inline float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
inline float Pow2(float v) { return static_cast<float>(std::pow(2.0, static_cast<double>(v))); }
inline float Asin(float v) { return static_cast<float>(std::asin(static_cast<double>(v))); }

// Four parabolas of equal steepness, each shifted to its own bounce. The first reaches 7.5625 /
// (2.75 * 2.75) = 1 at x = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 and return to
// 1 where they end.
inline float BounceOut(float x) {
    if (x < 1.0f / 2.75f) return 7.5625f * x * x;
    if (x < 2.0f / 2.75f) {
        x -= 1.5f / 2.75f;
        return 7.5625f * x * x + 0.75f;
    }
    if (x < 2.5f / 2.75f) {
        x -= 2.25f / 2.75f;
        return 7.5625f * x * x + 0.9375f;
    }
    x -= 2.625f / 2.75f;
    return 7.5625f * x * x + 0.984375f;
}

// u runs from 0 to 2. Both halves give 0.5 at u = 1, so the curve has no jump in the middle.
inline float InOutQuadU(float u) {
    if (u < 1.0f) return 0.5f * u * u;
    return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

float Elastic(Ease id, float t, float d, float s, float p);
float FlashEase(Ease id, float t, float d, float s, float p);

}  // namespace ease_detail

// The eased fraction at time t of a curve of length d (s overshoot or amplitude, p period).
inline float Evaluate(Ease id, float t, float d, float s, float p) {
    using namespace ease_detail;
    switch (id) {
        case Ease::Linear: return t / d;
        case Ease::InSine: return 1.0f - Cos(t / d * kEaseHalfPi);
        case Ease::OutSine: return Sin(t / d * kEaseHalfPi);
        case Ease::InOutSine: return -0.5f * (Cos(kEasePi * t / d) - 1.0f);
        case Ease::InQuad: { float x = t / d; return x * x; }
        case Ease::InOutQuad: return InOutQuadU(t / (d * 0.5f));
        case Ease::InCubic: { float x = t / d; return x * x * x; }
        case Ease::OutCubic: { float x = t / d - 1.0f; return x * x * x + 1.0f; }
        case Ease::InOutCubic: {
            // u counts half lengths. Past the middle it is measured back from the end: u = 1.5
            // becomes -0.5, giving 0.5 * (-0.125 + 2) = 0.9375.
            float u = t / (d * 0.5f);
            if (u < 1.0f) return 0.5f * u * u * u;
            u -= 2.0f;
            return 0.5f * (u * u * u + 2.0f);
        }
        case Ease::InQuart: { float x = t / d; return x * x * x * x; }
        case Ease::OutQuart: { float x = t / d - 1.0f; return -(x * x * x * x - 1.0f); }
        case Ease::InOutQuart: {
            float u = t / (d * 0.5f);
            if (u < 1.0f) return 0.5f * u * u * u * u;
            u -= 2.0f;
            return -0.5f * (u * u * u * u - 2.0f);
        }
        case Ease::InQuint: { float x = t / d; return x * x * x * x * x; }
        case Ease::OutQuint: { float x = t / d - 1.0f; return x * x * x * x * x + 1.0f; }
        case Ease::InOutQuint: {
            float u = t / (d * 0.5f);
            if (u < 1.0f) return 0.5f * u * u * u * u * u;
            u -= 2.0f;
            return 0.5f * (u * u * u * u * u + 2.0f);
        }
        // The power alone would give 2^-10, about 0.001, at t = 0, so the exact ends of the expo
        // curves are returned by hand.
        case Ease::InExpo: return t == 0.0f ? 0.0f : Pow2(10.0f * (t / d - 1.0f));
        case Ease::OutExpo: return t == d ? 1.0f : 1.0f - Pow2(-10.0f * (t / d));
        case Ease::InOutExpo: {
            if (t == 0.0f) return 0.0f;
            if (t == d) return 1.0f;
            float u = t / (d * 0.5f);
            if (u < 1.0f) return 0.5f * Pow2(10.0f * (u - 1.0f));
            u -= 1.0f;
            return 0.5f * (2.0f - Pow2(-10.0f * u));
        }
        case Ease::InCirc: { float x = t / d; return 1.0f - Sqrt(1.0f - x * x); }
        case Ease::OutCirc: { float x = t / d - 1.0f; return Sqrt(1.0f - x * x); }
        case Ease::InOutCirc: {
            float u = t / (d * 0.5f);
            if (u < 1.0f) return -0.5f * (Sqrt(1.0f - u * u) - 1.0f);
            u -= 2.0f;
            return 0.5f * (Sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return Elastic(id, t, d, s, p);
        case Ease::InBack: { float x = t / d; return x * x * ((s + 1.0f) * x - s); }
        case Ease::OutBack: { float x = t / d - 1.0f; return x * x * ((s + 1.0f) * x + s) + 1.0f; }
        case Ease::InOutBack: {
            // The factor makes up for the halved curve: at the default overshoot the dip is again
            // about 10%.
            float s2 = s * 1.525f;
            float u = t / (d * 0.5f);
            if (u < 1.0f) return 0.5f * (u * u * ((s2 + 1.0f) * u - s2));
            u -= 2.0f;
            return 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - BounceOut(1.0f - t / d);
        case Ease::OutBounce: return BounceOut(t / d);
        case Ease::InOutBounce: {
            float x = t / d;
            if (x < 0.5f) return 0.5f * (1.0f - BounceOut(1.0f - 2.0f * x));
            return 0.5f * BounceOut(2.0f * x - 1.0f) + 0.5f;
        }
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return FlashEase(id, t, d, s, p);
        case Ease::INTERNAL_Zero: return 1.0f;
        // Unset, INTERNAL_Custom and numbers outside the enum also land here and ease as OutQuad;
        // x = 0.5 gives 0.75.
        case Ease::OutQuad:
        default: { float x = t / d; return -x * (x - 2.0f); }
    }
}

// The id is not range-checked, because the switch gives unknown values a curve of their own.
inline float Evaluate(int id, float t, float d, float s = kDefaultOvershoot, float p = 0.0f) {
    return Evaluate(static_cast<Ease>(id), t, d, s, p);
}

}  // namespace bv
