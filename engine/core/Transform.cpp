/*
 * Derives world placement by walking up the GameObject parent chain on demand, and edits that
 * chain. No world value is cached here, so a world query recurses through the ancestors and sees
 * their current local values. World setters go the other way: they convert the value into the
 * parent's space and store it as a local one. SetParent joins both halves, reading world values
 * from the old chain, moving ownership of the object, then writing them back against the new
 * chain.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace bv {

Transform* Transform::parent() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->transform() : nullptr;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

// Only the parent's matrix applies, since localPosition is already in parent space. With a parent
// at (10,0,0) scaled by 2, local (1,0,0) gives world (12,0,0).
Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix().MultiplyPoint3x4(localPosition()) : localPosition();
}

void Transform::setPosition(Vector3 pos) {
    Transform* p = parent();
    setLocalPosition(p ? p->worldToLocalMatrix().MultiplyPoint3x4(pos) : pos);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * m_LocalRotation : m_LocalRotation;
}

void Transform::setRotation(Quaternion q) {
    Transform* p = parent();
    // World rotation is parent * local, so local is inverse(parent) * world; the order matters
    // because quaternions do not commute.
    setLocalRotation(p ? Quaternion::Inverse(p->rotation()) * q : q);
}

// Multiplies scales component by component and ignores rotation, so skew from a rotated child
// under an unevenly scaled parent is not represented.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), m_LocalScale) : m_LocalScale;
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    if (worldSpace) {
        setPosition(position() + delta);
    } else {
        // TransformDirection rotates without scaling, so the distance moved is the length of delta
        // in world units whatever the object's scale.
        setPosition(position() + TransformDirection(delta));
    }
}

void Transform::Rotate(Vector3 eulerDeg, bool worldSpace) {
    Quaternion q = Quaternion::Euler(eulerDeg);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; the local branch multiplies on the
        // right to turn about the object's own axes.
        setRotation(q * rotation());
    } else {
        setLocalRotation(m_LocalRotation * q);
    }
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 dir = worldTarget - position();
    // Squared length, so a target closer than about 1e-6 units gives no usable direction and the
    // rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::LookRotation(dir, up));
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (!self || self->isDestroyed()) return false;
    // Walks from the new parent to its root. Meeting self means the move would close a loop, which
    // would make the recursive parent walks endless.
    for (GameObject* p = target; p; p = p->parent()) {
        if (p == self) {
            Log::Error("Cannot make '" + self->name() + "' a child of itself or of one of its descendants.");
            return false;
        }
    }
    if (target == self->parent()) return true;

    // Must be read before detaching, because these values are computed through the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    Scene* scene = target ? target->scene() : self->scene();

    // From here the unique_ptr holds the object until it is handed to the new parent or to the
    // scene's root list.
    std::unique_ptr<GameObject> owned = self->detachFromParent();
    if (!owned) return false;
    if (target) {
        self->attachTo(target, std::move(owned), target->childCount());
    } else {
        self->setSceneRecursive(scene);
        scene->m_Roots.push_back(std::move(owned));
    }
    onParentChanged();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // A parent scale of 0 cannot be divided out, so that axis becomes 0. Otherwise world scale
        // 6 under a parent scale of 2 gives local 3.
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    self->refreshActive(target ? target->activeInHierarchy() : true);
    return true;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return gameObject() ? static_cast<int>(gameObject()->childCount()) : 0; }

Transform* Transform::GetChild(int index) const {
    // A negative index is rejected before the cast to size_t, which would turn it into a huge
    // value.
    if (index < 0 || !gameObject()) return nullptr;
    GameObject* c = gameObject()->child(static_cast<size_t>(index));
    return c ? c->transform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    GameObject* self = gameObject();
    if (!self) return 0;
    if (GameObject* p = self->parent()) return p->m_Children.indexOf(self);
    return self->scene() ? self->scene()->m_Roots.indexOf(self) : 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* self = gameObject();
    if (!self) return;
    auto& list = self->parent() ? self->parent()->m_Children : self->scene()->m_Roots;
    int from = list.indexOf(self);
    if (from < 0) return;
    int last = static_cast<int>(list.size()) - 1;
    // Clamps to the ends of the list: with four siblings, -2 becomes 0 and 10 becomes 3.
    int to = index < 0 ? 0 : (index > last ? last : index);
    if (to == from) return;
    list.move(static_cast<size_t>(from), static_cast<size_t>(to));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes one name per pass, descending into the first child that matches and never backtracking to
// a later sibling of the same name. An empty path returns this transform, "a/" finds "a", and "/a"
// or "a//b" gives null because of the empty part.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) return nullptr;
        const Transform* next = nullptr;
        for (int i = 0; i < current->childCount(); ++i) {
            Transform* c = current->GetChild(i);
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself; a null argument gives false.
bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == p) return true;
    return false;
}

// Takes children from the end, so A, B, C join the scene roots as C, B, A, each keeping its world
// placement.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(childCount() - 1)->SetParent(nullptr, true);
}

}  // namespace bv
