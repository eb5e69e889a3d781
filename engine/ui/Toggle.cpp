/*
 * Keeps an on/off state, shows it by enabling a graphic, and coordinates it with an optional
 * group. Clicks and submits go through flip() to set(), which lets the group settle the state
 * before listeners hear it. The group comes from a pointer or from a path resolved on demand, and
 * joinGroup registers the toggle only while it is active.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/ToggleGroup.h"

namespace bv {

ToggleGroup* Toggle::group() const {
    if (!m_GroupResolved && !m_GroupPath.empty()) {
        auto* self = const_cast<Toggle*>(this);
        if (GameObject* obj = FindRelative(gameObject(), m_GroupPath)) {
            self->m_Group = obj->GetComponent<ToggleGroup>();
            // Marked resolved only on success, so a path whose target doesn't exist yet is tried
            // again on the next call.
            self->m_GroupResolved = self->m_Group.get() != nullptr;
        }
    }
    return m_Group.get();
}

void Toggle::setGroup(ToggleGroup* g) {
    m_GroupPath.clear();
    // With the path cleared and marked resolved, group() can't replace an explicit choice, even
    // null.
    m_GroupResolved = true;
    if (ToggleGroup* old = m_Group.get(); old && old != g) old->UnregisterToggle(this);
    m_Group = g;
    joinGroup(g);
}

void Toggle::setGroupPath(std::string path) {
    m_GroupPath = std::move(path);
    m_GroupResolved = false;
    if (isActiveAndEnabled()) joinGroup(nullptr);
}

void Toggle::joinGroup(ToggleGroup* g) {
    if (ToggleGroup* old = m_Group.get(); old && old != g) old->UnregisterToggle(this);
    if (g) m_Group = g;
    ToggleGroup* now = group();
    if (!now || !isActiveAndEnabled()) return;
    now->RegisterToggle(this);
    // Joining while on turns the others off.
    if (m_IsOn) now->NotifyToggleOn(this);
}

void Toggle::set(bool v, bool notify) {
    if (m_IsOn == v) return;
    // Stored before the group is asked, so AnyTogglesOn doesn't count this toggle as still on.
    m_IsOn = v;
    ToggleGroup* g = group();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        // The last toggle that is on stays on unless the group allows none.
        if (m_IsOn || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            m_IsOn = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    showState();
    if (notify) m_OnValueChanged.Invoke(m_IsOn);
}

void Toggle::flip() {
    if (!IsActive() || !IsInteractable()) return;
    setIsOn(!m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    flip();
}

void Toggle::OnSubmit(BaseEventData&) { flip(); }

void Toggle::showState() {
    // A graphic that is also the target graphic stays enabled, since it carries the control's
    // tint.
    if (Graphic* g = graphic(); g && g != targetGraphic()) g->setEnabled(m_IsOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // The first enable leaves joining to Start; later ones rejoin here.
    if (hasStarted()) joinGroup(nullptr);
    showState();
}

void Toggle::Start() {
    // Paths resolve once the whole tree exists.
    joinGroup(nullptr);
    showState();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Reads m_Group directly to avoid resolving a path during shutdown, and keeps it for the next
    // enable.
    if (ToggleGroup* g = m_Group.get()) g->UnregisterToggle(this);
}

}  // namespace bv
