#pragma once
// An axis-aligned box in world space: centre and half extents. Colliders report theirs, HUDs
// project its corners.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"

namespace bv {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size on each axis

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    static Bounds MinMax(Vector3 lo, Vector3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Grows the box to hold p.
    void Encapsulate(Vector3 p) {
        Vector3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = MinMax(lo, hi);
    }
    // The eight corners, centre +- extents on every axis.
    void GetCorners(Vector3 out[8]) const {
        for (int i = 0; i < 8; ++i)
            out[i] = center + Vector3{i & 1 ? extents.x : -extents.x, i & 2 ? extents.y : -extents.y,
                                      i & 4 ? extents.z : -extents.z};
    }
    // Slab test: the distance along the ray where it enters the box (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
};

}  // namespace bv
