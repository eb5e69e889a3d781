/*
 * Both kinds of query walk the collider list in order, put each entry through the same trigger and
 * layer filter and leave the shape test to the collider's own Raycast.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace bv {

namespace {
bool Wanted(const Collider* c, int layerMask, bool queryTriggers) {
    if (c->isTrigger() && !queryTriggers) return false;
    // A collider without a game object counts as layer 0. The range check comes before the shift,
    // which is undefined for counts outside 0 to 31.
    int layer = c->gameObject() ? c->gameObject()->layer() : 0;
    return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1);
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool queryTriggers) {
    bool any = false;
    RaycastHit h;
    for (const Collider* c : Collider::allColliders()) {
        if (!Wanted(c, layerMask, queryTriggers) || !c->Raycast(ray, h, maxDistance)) continue;
        // Strictly less, so at equal distances the collider listed first wins. When nothing is
        // struck, hit keeps its old contents.
        if (!any || h.distance < hit.distance) hit = h;
        any = true;
    }
    return any;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    Vector3 d = direction.normalized();
    if (d.sqrMagnitude() == 0) return false;
    return Raycast(Ray{origin, d}, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool queryTriggers) {
    std::vector<RaycastHit> hits;
    RaycastHit h;
    for (const Collider* c : Collider::allColliders())
        if (Wanted(c, layerMask, queryTriggers) && c->Raycast(ray, h, maxDistance)) hits.push_back(h);
    // Stable, so hits at equal distance stay in list order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace bv
