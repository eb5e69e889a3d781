#include "engine/ui/Button.h"

namespace bv {

void Button::press() {
    if (!IsActive() || !IsInteractable()) return;
    m_OnClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    press();
}

void Button::OnSubmit(BaseEventData&) {
    press();
    // The click may have switched the button off or away.
    if (IsActive() && IsInteractable()) FlashState(SelectionState::Pressed);
}

}  // namespace bv
