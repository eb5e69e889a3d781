/*
 * Keeps one process-wide list of collider pointers that OnEnable appends to and OnDisable erases
 * from, without owning them.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

namespace bv {

namespace {
std::vector<Collider*>& Listed() {
    static std::vector<Collider*> list;
    return list;
}
}  // namespace

const std::vector<Collider*>& Collider::allColliders() { return Listed(); }

void Collider::OnEnable() { Listed().push_back(this); }

void Collider::OnDisable() { std::erase(Listed(), this); }

}  // namespace bv
