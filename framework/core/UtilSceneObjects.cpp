/*
 * Finds, clears and measures scene objects through their transforms. The lookups return null when
 * the starting object is null or nothing matches, so their results can be passed on to the next
 * lookup unchecked. Path lookups use Transform::Find, while name lookups either walk the children
 * here or go to SceneObjectExtension.
 */
#include <cmath>

#include "framework/core/SceneObjectExtension.h"
#include "framework/core/Util.h"

namespace bv::fw {

GameObject* Util::Child(GameObject* obj, std::string_view path) {
    if (bv::IsNull(obj)) return nullptr;
    Transform* t = obj->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

GameObject* Util::Peer(GameObject* obj, std::string_view path) {
    if (bv::IsNull(obj)) return nullptr;
    Transform* parent = obj->transform()->parent();
    // A root object has no parent to search under, so it has no peers.
    if (!parent) return nullptr;
    Transform* t = parent->Find(path);
    return t ? t->gameObject() : nullptr;
}

void Util::ClearChild(Transform* transform) {
    if (bv::IsNull(transform)) return;
    // Counts down so that the remaining indexes stay valid whether or not Destroy detaches a child
    // at once.
    for (int i = transform->childCount() - 1; i >= 0; --i) Object::Destroy(transform->GetChild(i)->gameObject());
}

GameObject* Util::FindChild(Transform* parent, std::string_view name) {
    if (bv::IsNull(parent)) return nullptr;
    return SceneObjectExtension::GetSceneObjectByName(parent->gameObject(), name);
}

// Searches depth first and never tests obj itself. A match deep under the first child wins over a
// direct second child of the same name.
GameObject* Util::FindChildRecursively(GameObject* obj, std::string_view name) {
    if (bv::IsNull(obj)) return nullptr;
    Transform* t = obj->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* c = t->GetChild(i);
        if (c->gameObject()->name() == name) return c->gameObject();
        if (GameObject* found = FindChildRecursively(c->gameObject(), name)) return found;
    }
    return nullptr;
}

GameObject* Util::GetSceneObjectByName(GameObject* obj, std::string_view name) {
    return SceneObjectExtension::GetSceneObjectByName(obj, name);
}

Quaternion Util::GetQuaternion(Vector3 dir) {
    Vector3 flat{dir.x, 0, dir.z};
    // A direction that is zero or straight up or down leaves no heading to look along.
    if (flat.sqrMagnitude() < 1e-12f) return Quaternion::identity();
    return Quaternion::LookRotation(flat, Vector3::up());
}

Vector2 Util::GetRectTransformSize(RectTransform* rt) {
    return bv::IsNull(rt) ? Vector2{} : rt->rect().size();
}

void Util::SetRectTransformSize(RectTransform* rt, Vector2 size) {
    if (bv::IsNull(rt)) return;
    // Axis 0 is the width and axis 1 the height.
    rt->SetSizeWithCurrentAnchors(0, size.x);
    rt->SetSizeWithCurrentAnchors(1, size.y);
}

}  // namespace bv::fw
