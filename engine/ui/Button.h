#pragma once
// A control that reports a click (a tap released on it, or Submit while selected) to its
// onClick listeners, while it is active and interactable.
#include <string_view>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Button() = default;
    std::string_view typeName() const override { return "Button"; }

    UiEvent<>& onClick() { return m_OnClick; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    void press();
    UiEvent<> m_OnClick;
};

}  // namespace bv
