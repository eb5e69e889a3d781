#pragma once
// What a ray struck: the collider, where, the surface normal there and how far along the ray.
#include "engine/core/Math.h"

namespace bv {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

}  // namespace bv
