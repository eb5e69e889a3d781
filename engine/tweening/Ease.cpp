/*
 * Maps ease ids to names and back, and computes the elastic and flash curves, which Evaluate() in
 * the header hands over to keep its inline switch short. Names come from one constant table
 * indexed by the id's number, so lookups allocate nothing and share no changing state. Both curve
 * functions take the time and length in the same unit and return a fraction.
 */
#include "engine/tweening/Ease.h"

#include <array>

namespace bv {

namespace {

// Entry i names the Ease with value i, so the order must match the enum and the size must match
// the bound in IsValidEaseId().
constexpr std::array<std::string_view, 38> kEaseNames = {
    "Unset", "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
    "Flash", "InFlash", "OutFlash", "InOutFlash",
    "INTERNAL_Zero", "INTERNAL_Custom",
};

}  // namespace

std::string_view EaseName(int id) { return IsValidEaseId(id) ? kEaseNames[static_cast<size_t>(id)] : std::string_view{}; }

// Exact, case-sensitive match. "Unset" is an entry like the rest, so it gives Ease::Unset and not
// nullopt.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (size_t i = 0; i < kEaseNames.size(); ++i)
        if (kEaseNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string_view LoopTypeName(int type) {
    switch (type) {
        case 0: return "Restart";
        case 1: return "Yoyo";
        case 2: return "Incremental";
        default: return {};
    }
}

namespace ease_detail {

float Elastic(Ease id, float t, float d, float s, float p) {
    if (t == 0.0f) return 0.0f;
    float a = s;
    float sigma;
    if (id == Ease::InOutElastic) {
        float u = t / (d * 0.5f);
        if (u == 2.0f) return 1.0f;
        if (p == 0.0f) p = d * 0.45f;
        if (a < 1.0f) {
            a = 1.0f;
            sigma = p / 4.0f;
        } else {
            sigma = p / kEaseTwoPi * Asin(1.0f / a);
        }
        // The phase takes (u - 1) times the full length although u counts half lengths.
        float um = u - 1.0f;
        if (u < 1.0f) return -0.5f * a * Pow2(10.0f * um) * Sin(kEaseTwoPi * (um * d - sigma) / p);
        return 0.5f * a * Pow2(-10.0f * um) * Sin(kEaseTwoPi * (um * d - sigma) / p) + 1.0f;
    }
    float x = t / d;
    if (x == 1.0f) return 1.0f;
    if (p == 0.0f) p = d * 0.3f;
    // Asin needs 1 / a within 1, so a smaller amplitude is raised to 1 with a quarter period as
    // its phase. Either way the sine begins at -1 / a, so OutElastic begins at a * (-1 / a) + 1 =
    // 0.
    if (a < 1.0f) {
        a = 1.0f;
        sigma = p / 4.0f;
    } else {
        sigma = p / kEaseTwoPi * Asin(1.0f / a);
    }
    if (id == Ease::InElastic) {
        float xm = x - 1.0f;
        return -(a * Pow2(10.0f * xm) * Sin(kEaseTwoPi * (xm * d - sigma) / p));
    }
    return a * Pow2(-10.0f * x) * Sin(kEaseTwoPi * (x * d - sigma) / p) + 1.0f;
}

float FlashEase(Ease id, float t, float d, float s, float p) {
    float n = s;
    float x = t / d;
    float h = d / n;
    // The length is cut into n legs, odd ones rising and even ones falling. With d = 1, n = 4, t =
    // 0.375: k = 2, h = 0.25, tau = 0.125 and q = 1 - 0.5 = 0.5, halfway down.
    int k = static_cast<int>(std::ceil(x * n));
    float tau = t - static_cast<float>(k - 1) * h;
    bool odd = (k % 2) != 0;
    float q = odd ? tau / h : 1.0f - tau / h;
    float r;
    switch (id) {
        case Ease::InFlash: r = q * q; break;
        case Ease::OutFlash: r = q * (2.0f - q); break;
        case Ease::InOutFlash: r = InOutQuadU(q * 2.0f); break;
        default: r = q; break;
    }
    float whole = std::floor(n);
    bool wholeOdd = std::fmod(whole, 2.0f) != 0.0f;
    // With n = 4, legs 1 and 2 both give 2, and legs 3 and 4 both give 4, so the rise and fall of
    // one flash share a strength and meet at the peak.
    int kk = ((odd && !wholeOdd) || (!odd && wholeOdd)) ? k + 1 : k;
    float kf = static_cast<float>(kk);
    float f;
    if (p == 0.0f) {
        f = r;
    } else if (p > 0.0f) {
        float g = n - whole;
        if (wholeOdd) g = 1.0f - g;
        float phi = g * kf / n;
        f = (1.0f - p) * r + p * r * (n - kf) / n + phi;
    } else {
        float ap = -p;
        f = (1.0f - ap) * r + ap * r * kf / n;
    }
    return f < 1.0f ? f : 1.0f;
}

}  // namespace ease_detail

}  // namespace bv
