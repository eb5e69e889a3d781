#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace bv {

void Selectable::setInteractable(bool v) {
    if (m_Interactable == v) return;
    m_Interactable = v;
    // A control turned off while selected gives up the selection.
    if (!v) {
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    refresh();
}

bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(gameObject()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (m_PointerDown) return SelectionState::Pressed;
    if (m_HasSelection) return SelectionState::Selected;
    if (m_PointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && m_Navigation != NavigationMode::None)
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject(), &eventData);
    m_PointerDown = true;
    refresh();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    m_PointerDown = false;
    refresh();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    m_PointerInside = true;
    refresh();
}

void Selectable::OnPointerExit(PointerEventData&) {
    m_PointerInside = false;
    refresh();
}

void Selectable::OnSelect(BaseEventData&) {
    m_HasSelection = true;
    refresh();
}

void Selectable::OnDeselect(BaseEventData&) {
    m_HasSelection = false;
    refresh();
}

void Selectable::OnDisable() {
    m_PointerInside = false;
    m_PointerDown = false;
    m_HasSelection = false;
    refresh();
}

void Selectable::refresh() { DoStateTransition(currentSelectionState()); }

}  // namespace bv
