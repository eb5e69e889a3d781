/*
 * Checks rotations, matrices, colours and rectangles against values worked out by hand, with no
 * engine running. Results that went through floating-point steps are compared with a tolerance or
 * with the type's own ==, and the round trips convert a value and back.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace bv {
namespace {

TEST(Math, EulerRoundTripsForTableOfAngles) {
    const Vector3 angles[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {80, 170, 250}, {350, 5, 1}};
    for (Vector3 e : angles) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations rather than angles, since different angle triples can describe the
        // same rotation.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_TRUE(q == back) << ToString(e) << " -> " << ToString(q.eulerAngles());
    }
    Vector3 e = Quaternion::Euler(10, 20, 30).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Z first: rotating (1,0,0) by z=90 gives (0,1,0); then x=90 takes it to (0,0,1).
    Vector3 v = Quaternion::Euler(90, 0, 90) * Vector3{1, 0, 0};
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.y, 0, 1e-5);
    EXPECT_NEAR(v.z, 1, 1e-5);
    // Negative angles come back in [0, 360).
    EXPECT_NEAR(Quaternion::Euler(0, -90, 0).eulerAngles().y, 270, 1e-3);
}

TEST(Math, GimbalLockStillDescribesTheSameRotation) {
    // With x at 90 the y and z turns act about the same axis, so the original 30 and 40 can't be
    // told apart and need not come back.
    Quaternion q = Quaternion::Euler(90, 30, 40);
    EXPECT_TRUE(Quaternion::Euler(q.eulerAngles()) == q);
}

TEST(Math, MatrixInverseAndTrs) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 50, 70), {2, 3, 4});
    EXPECT_TRUE(m * m.inverse() == Matrix4x4::identity());
    Vector3 p = m.MultiplyPoint3x4({1, 0, 0});
    Vector3 back = m.inverse().MultiplyPoint3x4(p);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_TRUE(Matrix4x4::Scale({0, 1, 1}).inverse() == Matrix4x4::zero()) << "singular inverts to zero";
}

TEST(Math, ColorConversionsAndRect) {
    // 0.5 * 255 is 127.5 and rounds up to 128, while 2 is clamped to 255.
    EXPECT_EQ(Color32::From({1, 0.5f, 0, 2}), (Color32{255, 128, 0, 255}));
    EXPECT_TRUE(Color32(255, 0, 51, 0).toColor() == (Color{1, 0, 0.2f, 0}));
    Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.Contains({9.9f, 4.9f}));
    // The right edge is exclusive: x = 10 is already outside a rect that spans 0 to 10.
    EXPECT_FALSE(r.Contains({10, 0}));
    EXPECT_TRUE(r.Overlaps({9, 4, 3, 3}));
    EXPECT_FALSE(r.Overlaps({10, 0, 3, 3}));
}

}  // namespace
}  // namespace bv
