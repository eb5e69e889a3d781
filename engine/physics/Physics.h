#pragma once
// Scene queries over the listed colliders: the nearest hit of a ray, or every hit sorted by
// distance. Layer masks work as camera culling masks (bit i: layer i); triggers are skipped
// unless queryTriggers is set.
#include <limits>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"

namespace bv {

struct Physics {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kAllLayers = -1;

    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kAllLayers,
                        bool queryTriggers = false);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kAllLayers);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, int layerMask = kAllLayers,
                                              bool queryTriggers = false);
};

}  // namespace bv
