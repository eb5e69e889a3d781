/*
 * Clips the ray's parameter range against the box's slab on each axis in turn; what survives gives
 * the entry distance.
 */
#include "engine/physics/Bounds.h"

#include <limits>

namespace bv {

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Starting at 0 drops a box behind the ray: its tMax falls below 0, leaving an empty range.
    float tMin = 0, tMax = std::numeric_limits<float>::infinity();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const Vector3 lo3 = min(), hi3 = max();
    const float lo[3] = {lo3.x, lo3.y, lo3.z}, hi[3] = {hi3.x, hi3.y, hi3.z};
    for (int a = 0; a < 3; ++a) {
        // Parallel to this slab the division below would blow up, so only the origin's position
        // decides.
        if (std::fabs(d[a]) < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float t1 = (lo[a] - o[a]) / d[a], t2 = (hi[a] - o[a]) / d[a];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

}  // namespace bv
