/*
 * Records the world pose in Start; while there is a parent, each Update writes the flagged parts
 * back, overriding what the parent's movement did.
 */
#include "framework/effects/Attacher.h"

#include "engine/core/Transform.h"

namespace bv::fw {

void Attacher::Start() {
    _position = transform()->position();
    _rotation = transform()->rotation();
}

void Attacher::Update() {
    Transform* t = transform();
    Transform* parent = t->parent();
    if (!parent) return;
    // With both flags only the position is held.
    if (IsFixedTranslate) t->setPosition(_position);
    else if (IsFixedRotation) t->setRotation(_rotation);
    if (IsFixedScale) {
        Vector3 s = parent->lossyScale();
        // A zero axis has no inverse and gets 1; a parent scale of 2 gives 0.5.
        auto inv = [](float v) { return v != 0 ? 1.0f / v : 1.0f; };
        t->setLocalScale({inv(s.x), inv(s.y), inv(s.z)});
    }
}

}  // namespace bv::fw
