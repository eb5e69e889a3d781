/*
 * Works out the sphere's world centre and radius from the transform on each call and solves the
 * ray against it in world space. Without a transform the local values serve as world values.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace bv {

Vector3 SphereCollider::worldCenter() const {
    const Transform* t = transform();
    return t ? t->TransformPoint(m_Center) : m_Center;
}

float SphereCollider::worldRadius() const {
    const Transform* t = transform();
    if (!t) return m_Radius;
    Vector3 s = t->lossyScale();
    return m_Radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::bounds() const {
    float r = worldRadius();
    // Bounds takes the full size, hence the doubled radius.
    return Bounds(worldCenter(), Vector3{r, r, r} * 2.0f);
}

bool SphereCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 c = worldCenter();
    float r = worldRadius();
    Vector3 oc = ray.origin - c;
    float b = Vector3::Dot(oc, ray.direction);
    float cc = Vector3::Dot(oc, oc) - r * r;
    // Solves t*t + 2*b*t + cc = 0, which assumes a direction of length 1. With the centre 5 ahead
    // and radius 1, b is -5, cc is 24 and disc is 1, so d is 5 - 1 = 4.
    float disc = b * b - cc;
    if (disc < 0) return false;
    float root = std::sqrt(disc);
    float d = -b - root;
    if (d < 0) d = cc <= 0 ? 0 : -b + root;  // inside: hit at the origin
    if (d < 0 || d > maxDistance) return false;
    hit.collider = const_cast<SphereCollider*>(this);
    hit.distance = d;
    hit.point = ray.GetPoint(d);
    // From inside, the radial vector would be zero at the very centre, so the normal faces back
    // along the ray instead.
    hit.normal = d == 0 ? -ray.direction : (hit.point - c).normalized();
    return true;
}

}  // namespace bv
