#pragma once
// Base of UI controls the player can operate. A control is interactable when its own switch is
// on and no canvas group above it turns interaction off. It follows the pointer (inside, held)
// and the event system's selection, and a press selects it unless its navigation is None.
// Subclasses that override a pointer or selection handler call the base first.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"

namespace bv {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
    // None: a press does not select the control. Automatic: it does (arrow-key moves between
    // controls are not built).
    enum class NavigationMode { None = 0, Automatic = 3 };

    std::string_view typeName() const override { return "Selectable"; }

    bool interactable() const { return m_Interactable; }
    void setInteractable(bool v);
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    NavigationMode navigation() const { return m_Navigation; }
    void setNavigation(NavigationMode mode) { m_Navigation = mode; }

    // The graphic that shows the control's state; not owned.
    Graphic* targetGraphic() const { return m_TargetGraphic.get(this); }
    void setTargetGraphic(Graphic* g) { m_TargetGraphic.set(g); }
    ChildReference<Graphic>& targetGraphicReference() { return m_TargetGraphic; }
    const ChildReference<Graphic>& targetGraphicReference() const { return m_TargetGraphic; }

    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return m_PointerInside; }
    bool isPointerDown() const { return m_PointerDown; }
    bool hasSelection() const { return m_HasSelection; }
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnDisable() override;

protected:
    Selectable() = default;
    explicit Selectable(uint8_t updateFlags) : Behaviour(updateFlags) {}
    // Called when the state may have changed; the base does nothing.
    virtual void DoStateTransition(SelectionState state) {}

private:
    void refresh();

    bool m_Interactable = true;
    NavigationMode m_Navigation = NavigationMode::Automatic;
    ChildReference<Graphic> m_TargetGraphic;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
};

}  // namespace bv
