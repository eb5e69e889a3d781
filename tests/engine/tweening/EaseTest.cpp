// Every ease id against an all-double evaluation written from the curve formulas, at the ends,
// the middle and on both sides of every branch, with default and explicit parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/tweening/Ease.h"

namespace bv::test {
namespace {

// Checks Evaluate against Reference, a second evaluation done in double throughout, over a grid of
// ids, parameter sets and time fractions. Reference hands the bounce, elastic and flash ids to
// helpers of their own and computes the rest inline. A separate table pins values worked out
// without Reference, so a mistake common to both evaluations would still show. The last test
// covers the mapping between ids and names.
constexpr double kPiD = 3.14159265358979323846;

// Four parabolas that join at height 1, because 2.75 squared is 7.5625. For x = 0.5 the second arc
// applies: (1.375 - 1.5)² + 0.75 = 0.765625, the OutBounce value in the table further down.
double Bounce(double x) {
    if (x < 1 / 2.75) return 7.5625 * x * x;
    if (x < 2 / 2.75) return 7.5625 * (x - 1.5 / 2.75) * (x - 1.5 / 2.75) + 0.75;
    if (x < 2.5 / 2.75) return 7.5625 * (x - 2.25 / 2.75) * (x - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (x - 2.625 / 2.75) * (x - 2.625 / 2.75) + 0.984375;
}

// Takes time in half durations, so u runs from 0 to 2. The halves meet at 0.5 when u = 1, and u =
// 1.5 gives 0.875.
double InOutQuadU(double u) { return u < 1 ? 0.5 * u * u : -0.5 * ((u - 1) * (u - 3) - 1); }

double ElasticRef(int id, double t, double d, double s, double p) {
    // The curves do not all reach their ends by themselves: id 23 still carries a factor of 2^-10
    // at the start, and id 24 does so at the end. These early returns make the ends exact.
    if (t == 0) return 0;
    double x = t / d, u = t / (d * 0.5);
    if (id == 25 && u == 2) return 1;
    if (id != 25 && x == 1) return 1;
    if (p == 0) p = id == 25 ? 0.45 * d : 0.3 * d;
    double a = s, sigma;
    // An amplitude below 1 would put 1 / a outside the domain of asin and give NaN. At a = 1 the
    // other branch also yields p / 4, so the two agree at the border.
    if (a < 1) {
        a = 1;
        sigma = p / 4;
    } else {
        sigma = p / (2 * kPiD) * std::asin(1 / a);
    }
    if (id == 23) return -a * std::pow(2, 10 * (x - 1)) * std::sin(2 * kPiD * ((x - 1) * d - sigma) / p);
    if (id == 24) return a * std::pow(2, -10 * x) * std::sin(2 * kPiD * (x * d - sigma) / p) + 1;
    if (u < 1) return -0.5 * a * std::pow(2, 10 * (u - 1)) * std::sin(2 * kPiD * ((u - 1) * d - sigma) / p);
    return 0.5 * a * std::pow(2, -10 * (u - 1)) * std::sin(2 * kPiD * ((u - 1) * d - sigma) / p) + 1;
}

double FlashRef(int id, double t, double d, double n, double p) {
    double x = t / d, h = d / n;
    // Segments count from 1, and ceil puts a boundary in the segment that ends there. At t = 0
    // this gives k = 0 and tau = h, so q is 0 as wanted. Odd segments rise and even ones fall: n =
    // 2 at t = d has k = 2 and ends on 0.
    int k = static_cast<int>(std::ceil(x * n));
    double tau = t - (k - 1) * h;
    bool odd = k % 2 != 0;
    double q = odd ? tau / h : 1 - tau / h;
    double r = id == 33 ? q * q : id == 34 ? q * (2 - q) : id == 35 ? InOutQuadU(2 * q) : q;
    int whole = static_cast<int>(std::floor(n));
    bool wholeOdd = whole % 2 != 0;
    // Rounds k up to the parity of the whole count, so a rise and the fall after it, or the
    // reverse, share one weight. With n = 3, segments 1, 2, 3 give k2 = 1, 3, 3.
    int k2 = (odd && !wholeOdd) || (!odd && wholeOdd) ? k + 1 : k;
    double f = r;
    if (p > 0) {
        double g = n - whole;
        if (wholeOdd) g = 1 - g;
        f = (1 - p) * r + p * r * (n - k2) / n + g * k2 / n;
    } else if (p < 0) {
        f = (1 + p) * r + -p * r * k2 / n;
    }
    // The weighted sum can pass 1: n = 3, p = 0.5 at x = 0.35 has r = 0.95 and adds up to 1.475
    // before the cap.
    return std::min(f, 1.0);
}

double Reference(int id, double t, double d, double s, double p) {
    double x = t / d, u = t / (d * 0.5);
    switch (id) {
        case 1: return x;
        case 2: return 1 - std::cos(x * kPiD / 2);
        case 3: return std::sin(x * kPiD / 2);
        case 4: return -0.5 * (std::cos(kPiD * t / d) - 1);
        case 5: return x * x;
        case 7: return InOutQuadU(u);
        case 8: return x * x * x;
        case 9: return std::pow(x - 1, 3) + 1;
        case 10: return u < 1 ? 0.5 * u * u * u : 0.5 * (std::pow(u - 2, 3) + 2);
        case 11: return std::pow(x, 4);
        case 12: return -(std::pow(x - 1, 4) - 1);
        case 13: return u < 1 ? 0.5 * std::pow(u, 4) : -0.5 * (std::pow(u - 2, 4) - 2);
        case 14: return std::pow(x, 5);
        case 15: return std::pow(x - 1, 5) + 1;
        case 16: return u < 1 ? 0.5 * std::pow(u, 5) : 0.5 * (std::pow(u - 2, 5) + 2);
        // Without the test for 0 the curve would start at 2^-10, about 0.001, far outside the
        // tolerance of the sweep. Cases 18 and 19 treat their ends for the same reason.
        case 17: return t == 0 ? 0 : std::pow(2, 10 * (x - 1));
        case 18: return t == d ? 1 : 1 - std::pow(2, -10 * x);
        case 19:
            if (t == 0) return 0;
            if (t == d) return 1;
            return u < 1 ? 0.5 * std::pow(2, 10 * (u - 1)) : 0.5 * (2 - std::pow(2, -10 * (u - 1)));
        case 20: return 1 - std::sqrt(1 - x * x);
        case 21: return std::sqrt(1 - (x - 1) * (x - 1));
        case 22: return u < 1 ? -0.5 * (std::sqrt(1 - u * u) - 1) : 0.5 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
        case 23:
        case 24:
        case 25: return ElasticRef(id, t, d, s, p);
        case 26: return x * x * ((s + 1) * x - s);
        case 27: return (x - 1) * (x - 1) * ((s + 1) * (x - 1) + s) + 1;
        case 28: {
            double s2 = 1.525 * s;
            return u < 1 ? 0.5 * u * u * ((s2 + 1) * u - s2) : 0.5 * ((u - 2) * (u - 2) * ((s2 + 1) * (u - 2) + s2) + 2);
        }
        case 29: return 1 - Bounce(1 - x);
        case 30: return Bounce(x);
        // Each half is a whole bounce at double speed and half height; both give 0.5 at x = 0.5.
        case 31: return x < 0.5 ? 0.5 * (1 - Bounce(1 - 2 * x)) : 0.5 * Bounce(2 * x - 1) + 0.5;
        case 32:
        case 33:
        case 34:
        case 35: return FlashRef(id, t, d, s, p);
        case 36: return 1;
        default: return -x * (x - 2);  // 0, 6 and anything unknown: OutQuad
    }
}

// The meaning of s depends on the id: amplitude for the elastic curves, overshoot for the back
// curves, segment count for the flash curves. Likewise p is a period or a weight.
struct Params {
    float d, s, p;
};

TEST(Ease, EveryIdMatchesItsFormulaAtEndsMiddleAndEveryBranch) {
    // 0.3636, 0.7272 and 0.9090 lie just under the bounce limits 1/2.75, 2/2.75 and 2.5/2.75, and
    // the entry after each lies above. 0.45 and 0.55 enclose the switch between the halves of the
    // in-out curves.
    const std::vector<float> fractions = {0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.3636f, 0.45f, 0.5f, 0.55f,
                                          0.6f, 0.7272f, 0.75f, 0.9f, 0.9090f, 0.95f, 1.0f};
    // Durations other than 1 expose a mix-up of t and t / d. A p of 0 selects the default elastic
    // period, and s = 0.5 reaches the branch for amplitudes below 1.
    const std::vector<Params> params = {{1, kDefaultOvershoot, 0}, {2.5f, kDefaultOvershoot, 0}, {1, 0.5f, 0},
                                        {0.8f, 3.0f, 0.2f},       {2, 1.0f, 0.4f}};
    for (int id = 0; id <= 37; ++id) {
        for (const Params& pr : params) {
            // Flash counts are whole on a tween; Evaluate itself is tested with both below.
            float s = (id >= 32 && id <= 35 && pr.s < 1) ? 1.0f : pr.s;
            for (float f : fractions) {
                // Rounded to float once and then given to both sides, so this product adds nothing
                // to the difference. At f = 1 it equals d exactly, which the tests for t == d rely
                // on.
                float t = f * pr.d;
                double want = Reference(id, t, pr.d, s, pr.p);
                float got = Evaluate(id, t, pr.d, s, pr.p);
                // A large explicit amplitude magnifies the float error of the elastic phase.
                double tolerance = (id >= 23 && id <= 25) ? 1e-6 * std::max(1.0f, s) : 1e-6;
                EXPECT_NEAR(got, want, tolerance) << EaseName(id) << " t=" << t << " d=" << pr.d << " s=" << s << " p=" << pr.p;
            }
        }
    }
}

TEST(Ease, KnownValuesOfTheTrickyCurves) {
    struct Case {
        const char* what;
        Ease id;
        float t, d, s, p;
        float want;
        float tolerance;
    };
    // Two of the traces: Flash with n = 1.70158 at t = 1 is 0.70158 into its falling second
    // segment, so 1 - 0.70158 = 0.29842. OutElastic with amplitude 1 has period 0.3 and sigma
    // 0.075, giving 0.5 · sin(30°) + 1 = 1.25. A tolerance of 0 demands the exact value.
    const std::vector<Case> cases = {
        {"OutElastic amplitude is s", Ease::OutElastic, 0.1f, 1, kDefaultOvershoot, 0, 1.84614f, 2e-5f},
        {"OutElastic with amplitude 1", Ease::OutElastic, 0.1f, 1, 1.0f, 0, 1.25f, 1e-5f},
        {"OutElastic with amplitude below 1", Ease::OutElastic, 0.1f, 1, 0.5f, 0, 1.25f, 1e-5f},
        {"InBack dips below zero", Ease::InBack, 0.5f, 1, kDefaultOvershoot, 0, -0.0876975f, 1e-6f},
        {"OutBounce at the middle", Ease::OutBounce, 0.5f, 1, 0, 0, 0.765625f, 1e-6f},
        {"Flash with the default overshoot ends off the end", Ease::Flash, 1, 1, kDefaultOvershoot, 0, 0.29842f, 1e-5f},
        {"Flash 3 weighted later starts at a third", Ease::Flash, 0, 1, 3, 0.5f, 1.0f / 3.0f, 1e-6f},
        {"Flash 3 weighted later is 1 from 0.3", Ease::Flash, 0.35f, 1, 3, 0.5f, 1.0f, 1e-6f},
        {"Flash 1 weighted later is always 1", Ease::Flash, 0.4f, 1, 1, 0.5f, 1.0f, 1e-6f},
        {"Flash 2 ends on the start", Ease::Flash, 1, 1, 2, 0, 0.0f, 1e-6f},
        {"Flash 3 ends on the end", Ease::Flash, 1, 1, 3, 0, 1.0f, 1e-6f},
        {"Flash 1 is linear", Ease::Flash, 0.3f, 1, 1, 0, 0.3f, 1e-6f},
        {"InFlash 1 is InQuad", Ease::InFlash, 0.3f, 1, 1, 0, 0.09f, 1e-6f},
        {"OutFlash 1 is OutQuad", Ease::OutFlash, 0.3f, 1, 1, 0, 0.51f, 1e-6f},
        {"InOutFlash 1 is InOutQuad", Ease::InOutFlash, 0.75f, 1, 1, 0, 0.875f, 1e-6f},
        {"Unset is OutQuad", Ease::Unset, 0.5f, 1, 0, 0, 0.75f, 1e-6f},
        {"INTERNAL_Zero is 1", Ease::INTERNAL_Zero, 0.2f, 1, 0, 0, 1.0f, 0},
        {"InExpo at 0 is exactly 0", Ease::InExpo, 0, 1, 0, 0, 0.0f, 0},
        {"OutExpo at the end is exactly 1", Ease::OutExpo, 2, 2, 0, 0, 1.0f, 0},
        {"InOutElastic at the end is 1", Ease::InOutElastic, 2, 2, kDefaultOvershoot, 0, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.id, c.t, c.d, c.s, c.p), c.want, c.tolerance) << c.what;
}

TEST(Ease, NamesRoundTripAndUnknownIdsHaveNone) {
    for (int id = 0; id <= 37; ++id) {
        auto back = EaseFromName(EaseName(id));
        // ASSERT stops the test here, since the next line dereferences the optional. The round
        // trip also proves that no two ids share a name.
        ASSERT_TRUE(back.has_value()) << id;
        EXPECT_EQ(static_cast<int>(*back), id);
    }
    EXPECT_EQ(EaseName(38), "");
    EXPECT_EQ(EaseName(-1), "");
    // Lookup is case-sensitive.
    EXPECT_FALSE(EaseFromName("outquad").has_value());
    EXPECT_EQ(EaseName(6), "OutQuad");
    EXPECT_EQ(EaseName(37), "INTERNAL_Custom");
}

}  // namespace
}  // namespace bv::test
