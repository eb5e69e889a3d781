#include "engine/physics/BoxCollider.h"

#include <limits>

#include "engine/core/Transform.h"

namespace bv {

Bounds BoxCollider::bounds() const {
    const Transform* t = transform();
    Bounds local(m_Center, m_Size);
    if (!t) return local;
    Matrix4x4 m = t->localToWorldMatrix();
    Vector3 corners[8];
    local.GetCorners(corners);
    Bounds world(m.MultiplyPoint3x4(corners[0]), {});
    for (int i = 1; i < 8; ++i) world.Encapsulate(m.MultiplyPoint3x4(corners[i]));
    return world;
}

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Transform* t = transform();
    if (!t) return false;
    Matrix4x4 toWorld = t->localToWorldMatrix();
    // A flattened box has no inverse; its world box is the best answer left.
    if (std::fabs(toWorld.determinant()) < 1e-12f) {
        Bounds b = bounds();
        float d = 0;
        if (!b.IntersectRay(ray, d) || d > maxDistance) return false;
        hit = {const_cast<BoxCollider*>(this), ray.GetPoint(d), -ray.direction, d};
        return true;
    }
    Matrix4x4 toLocal = toWorld.inverse();
    // The local ray is not normalised, so its parameter stays the world distance.
    Ray local{toLocal.MultiplyPoint3x4(ray.origin), toLocal.MultiplyVector(ray.direction)};
    Bounds box(m_Center, m_Size);
    float d = 0;
    if (!box.IntersectRay(local, d) || d > maxDistance) return false;
    Vector3 p = local.GetPoint(d);
    // The face whose plane the point lies on, judged relative to the box's size.
    Vector3 rel = p - m_Center, ext = box.extents;
    float best = -1;
    Vector3 n;
    const float r[3] = {rel.x, rel.y, rel.z}, e[3] = {ext.x, ext.y, ext.z};
    for (int a = 0; a < 3; ++a) {
        float closeness = e[a] > 0 ? std::fabs(r[a]) / e[a] : 1.0f;
        if (closeness > best) {
            best = closeness;
            n = {a == 0 ? (r[a] < 0 ? -1.f : 1.f) : 0.f, a == 1 ? (r[a] < 0 ? -1.f : 1.f) : 0.f,
                 a == 2 ? (r[a] < 0 ? -1.f : 1.f) : 0.f};
        }
    }
    hit.collider = const_cast<BoxCollider*>(this);
    hit.distance = d;
    hit.point = ray.GetPoint(d);
    hit.normal = toLocal.transpose().MultiplyVector(n).normalized();
    return true;
}

}  // namespace bv
