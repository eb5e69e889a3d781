/*
 * Grays the widget while its Selectable is not interactable, checking every Update but setting
 * only on a difference; with no Selectable it counts as enabled.
 */
#include "framework/widgets/ButtonDisableGray.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

bool ButtonDisableGray::disabled() const {
    const Selectable* b = _button.get();
    return b && !b->interactable();
}

void ButtonDisableGray::Awake() {
    UIGray::Awake();
    _button = GetComponent<Selectable>();
    setIsGray(disabled());
}

void ButtonDisableGray::OnEnable() { setIsGray(disabled()); }

void ButtonDisableGray::Update() {
    if (_isGray != disabled()) setIsGray(disabled());
}

}  // namespace bv::fw
