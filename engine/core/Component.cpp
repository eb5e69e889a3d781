/*
 * Ends a single component's life: extensions are told first, then the object is unregistered, and
 * its owner frees it last. A transform still serving as its owner's own is refused with an error,
 * since the owner keeps a raw pointer to it.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace bv {

Transform* Component::transform() const { return m_GameObject ? m_GameObject->transform() : nullptr; }

void Component::destroyNow() {
    GameObject* owner = m_GameObject;
    if (owner && owner->transform() == this) {
        Log::Error("Can't destroy Transform component of '" + owner->name() +
                   "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        return;
    }
    if (Engine* engine = Engine::current()) engine->notifyComponentDestroyed(this);
    unregister();
    // NOTE: removeComponent frees this object; nothing may touch members afterwards.
    if (owner) owner->removeComponent(this);
}

}  // namespace bv
