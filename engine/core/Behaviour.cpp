/*
 * Drives a component's life cycle hooks from its enabled switch and its object's active state.
 * Each do method sets its flag and updates the engine's lists before calling the hook, so a hook
 * that changes the state again sees current flags.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace bv {

void Behaviour::setEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    GameObject* owner = gameObject();
    if (!owner || !owner->activeInHierarchy() || isDestroyed()) return;
    if (enabled) {
        if (!m_Awoken) doAwake();
        // Awake may have disabled this behaviour, deactivated the object or already led to
        // OnEnable, so the conditions are tested again.
        if (!m_Running && m_Enabled && owner->activeInHierarchy()) doEnable();
    } else if (m_Running) {
        doDisable();
    }
}

void Behaviour::doAwake() {
    m_Awoken = true;
    if (Engine* engine = Engine::current()) engine->registerBehaviour(this);
    Awake();
}

void Behaviour::doEnable() {
    m_Running = true;
    if (Engine* engine = Engine::current()) {
        engine->registerUpdater(this);
        if (!m_Started) engine->queueStart(this);
    }
    OnEnable();
}

void Behaviour::doDisable() {
    m_Running = false;
    if (Engine* engine = Engine::current()) engine->unregisterUpdater(this);
    OnDisable();
}

void Behaviour::doStart() {
    m_Started = true;
    Start();
}

void Behaviour::doDestroyHooks() {
    if (m_Running) doDisable();
    if (m_Awoken && !m_DestroyHooksRun) {
        m_DestroyHooksRun = true;
        OnDestroy();
    }
}

void Behaviour::destroyNow() {
    doDestroyHooks();
    Component::destroyNow();
}

}  // namespace bv
