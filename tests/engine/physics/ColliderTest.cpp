// Colliders as HUDs and touch queries use them: world bounds under a transform, ray hits on
// boxes and spheres (from outside, from inside, past the range), nearest-first queries with
// layers and triggers, and the camera's projections both ways.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace bv {
namespace {

// Places box and sphere colliders in the world and checks their bounds, their own ray tests and
// the scene-wide Physics queries. No frames are run, so a change to a transform, layer or enabled
// state has to show in the very next call. The helpers return colliders on active objects, which
// the scene-wide queries find without being told about them. The projection tests at the end
// combine a camera with those queries, sending a screen point back into the world as a ray.
class ColliderTest : public test::EngineTest {
protected:
    BoxCollider* Box(const char* name, Vector3 at, Vector3 size = {1, 1, 1}) {
        auto* go = GameObject::Create(name);
        go->transform()->setPosition(at);
        auto* c = go->AddComponent<BoxCollider>();
        c->setSize(size);
        return c;
    }
    SphereCollider* Sphere(const char* name, Vector3 at, float radius) {
        auto* go = GameObject::Create(name);
        go->transform()->setPosition(at);
        auto* c = go->AddComponent<SphereCollider>();
        c->setRadius(radius);
        return c;
    }
};

TEST_F(ColliderTest, BoxBoundsFollowPositionScaleAndRotation) {
    BoxCollider* box = Box("box", {1, 2, 3}, {2, 4, 6});
    box->setCenter({0, 1, 0});
    Bounds b = box->bounds();
    // The collider's centre is an offset from its object: (1, 2, 3) + (0, 1, 0).
    EXPECT_EQ(b.center, Vector3(1, 3, 3));
    EXPECT_EQ(b.size(), Vector3(2, 4, 6));
    box->transform()->setLocalScale({2, 1, 1});
    // Only x is scaled, so 2 x 2 = 4 while the other sizes stay.
    EXPECT_EQ(box->bounds().size(), Vector3(4, 4, 6));
    // A quarter turn about y swaps the x and z extents.
    box->transform()->setLocalScale({1, 1, 1});
    box->transform()->setLocalEulerAngles({0, 90, 0});
    b = box->bounds();
    EXPECT_NEAR(b.size().x, 6, 1e-4);
    EXPECT_NEAR(b.size().z, 2, 1e-4);
}

TEST_F(ColliderTest, RaysHitTheNearFaceOfATurnedBoxWithItsNormal) {
    BoxCollider* box = Box("box", {0, 0, 10}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(box->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100));
    // The box reaches 1 unit either side of its centre at z = 10, so the near face is at 9 and its
    // normal points back at the ray.
    EXPECT_NEAR(hit.distance, 9, 1e-4);
    EXPECT_EQ(hit.point, Vector3(0, 0, 9));
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));
    EXPECT_EQ(hit.collider, box);
    // Turned 45 degrees the corner comes sqrt(2) towards the ray.
    box->transform()->setLocalEulerAngles({0, 45, 0});
    ASSERT_TRUE(box->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100));
    // Seen from above, the 2 x 2 square has a half diagonal of sqrt(2), which brings the edge to
    // about 8.586.
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), 1e-3);
    // Out of range, pointing away, passing beside.
    EXPECT_FALSE(box->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 5));
    EXPECT_FALSE(box->Raycast({{0, 0, 0}, {0, 0, -1}}, hit, 100));
    EXPECT_FALSE(box->Raycast({{5, 0, 0}, {0, 0, 1}}, hit, 100));
}

TEST_F(ColliderTest, SphereHitsFromOutsideAndInsideAndScalesWithItsObject) {
    SphereCollider* s = Sphere("ball", {0, 0, 5}, 1);
    RaycastHit hit;
    ASSERT_TRUE(s->Raycast({{0, 0, 0}, {0, 0, 1}}, hit, 100));
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_EQ(hit.normal, Vector3(0, 0, -1));
    ASSERT_TRUE(s->Raycast({{0, 0, 5}, {1, 0, 0}}, hit, 100));  // starts inside
    // Starting inside counts as a hit at distance 0, not as a hit on the far wall.
    EXPECT_EQ(hit.distance, 0);
    s->transform()->setLocalScale({1, 3, 1});
    // A sphere stays a sphere under uneven scale: the largest axis, here y, sets the radius, so
    // the bounds grow to 6 on every axis.
    EXPECT_FLOAT_EQ(s->worldRadius(), 3);
    EXPECT_EQ(s->bounds().size(), Vector3(6, 6, 6));
    // The ray runs 5 units above the centre, outside the radius of 3.
    EXPECT_FALSE(s->Raycast({{0, 5, 0}, {0, 0, 1}}, hit, 100));
}

TEST_F(ColliderTest, PhysicsRaycastFindsTheNearestEnabledColliderOnTheMaskedLayers) {
    Box("far", {0, 0, 20});
    BoxCollider* nearBox = Box("near", {0, 0, 10});
    SphereCollider* trigger = Sphere("trigger", {0, 0, 5}, 1);
    trigger->setIsTrigger(true);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, nearBox) << "triggers are skipped by default";
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::kAllLayers, true));
    EXPECT_EQ(hit.collider, trigger);

    nearBox->gameObject()->setLayer(5);
    // The mask has every bit set except layer 5, so the nearer box is passed over and the far one
    // is found.
    ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, ~(1 << 5)));
    EXPECT_EQ(hit.collider->gameObject()->name(), "far");
    nearBox->setEnabled(false);
    // Triggers are left out by default, so only the far box remains. Disabling the component and
    // deactivating its object must have the same effect.
    EXPECT_EQ(Physics::RaycastAll(ray).size(), 1u);
    nearBox->setEnabled(true);
    nearBox->gameObject()->SetActive(false);
    EXPECT_EQ(Physics::RaycastAll(ray).size(), 1u);
    nearBox->gameObject()->SetActive(true);
    auto all = Physics::RaycastAll(ray, 100, Physics::kAllLayers, true);
    // The colliders were created far to near, so ascending distances show that the results are
    // sorted and not merely listed in creation order.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_LT(all[0].distance, all[1].distance);
    EXPECT_LT(all[1].distance, all[2].distance);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
}

TEST_F(ColliderTest, DestroyedCollidersLeaveTheQueries) {
    BoxCollider* box = Box("box", {0, 0, 10});
    Object::DestroyImmediate(box->gameObject());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit));
    // The list is shared by all colliders, so it must be empty as soon as the object is destroyed,
    // without waiting for a frame.
    EXPECT_TRUE(Collider::allColliders().empty());
}

// A 100 x 100 screen seen by a camera at the origin looking down +z.
class ProjectionTest : public test::EngineTest {
protected:
    // A square screen gives an aspect ratio of 1, so the field of view is the same across and up
    // and the expected pixels stay simple.
    EngineOptions options() override {
        EngineOptions o;
        o.screenWidth = 100;
        o.screenHeight = 100;
        return o;
    }
};

TEST_F(ProjectionTest, WorldToScreenAndScreenRaysAgree) {
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    cam->setFieldOfView(90);
    Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 50, 1e-3);
    EXPECT_NEAR(s.y, 50, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-3);
    // At 90 degrees the screen's top edge is as far up as the point is deep.
    s = cam->WorldToScreenPoint({0, 10, 10});
    // Screen y grows upwards: the half height at depth 10 is 10 x tan(45°) = 10, so this point
    // lands on the top edge at 100.
    EXPECT_NEAR(s.y, 100, 1e-2);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -10}).z, 0) << "behind the camera is negative depth";
    // Pixel 75 is half-way from the centre to the right edge, so at depth 10 the ray is at x = 0.5
    // x 10 = 5, where the box is placed.
    Ray r = cam->ScreenPointToRay({75, 50, 0});
    BoxCollider* box = GameObject::Create("box")->AddComponent<BoxCollider>();
    box->transform()->setPosition({5, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(r, hit));
    EXPECT_EQ(hit.collider, box);
}

}  // namespace
}  // namespace bv
