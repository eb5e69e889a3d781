#pragma once
// Base of UI controls the player can operate. A control is interactable when its own switch is
// on and no canvas group above it turns interaction off. It follows the pointer (inside, held)
// and the event system's selection, and a press selects it unless its navigation is None. Its
// state is shown as a tint of its target graphic; arrow keys (Move events) step the selection to
// the control named for that side or, automatically, the nearest one that way on screen.
// Subclasses that override a pointer, selection or enable handler call the base first.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"

namespace bv {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
    // None: neither a press nor a move selects the control. Horizontal / Vertical: moves leave it
    // only along that axis, to the nearest control that way; Automatic: both axes; Explicit:
    // only to the controls named for each side.
    enum class NavigationMode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
    enum class Transition { None = 0, ColorTint = 1 };

    std::string_view typeName() const override { return "Selectable"; }

    bool interactable() const { return m_Interactable; }
    void setInteractable(bool v);
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    NavigationMode navigation() const { return m_Navigation; }
    void setNavigation(NavigationMode mode) { m_Navigation = mode; }
    // Explicit navigation's targets; not owned. Templates give paths ("../Next").
    Selectable* selectOnUp() const { return m_SelectOnUp.get(this); }
    Selectable* selectOnDown() const { return m_SelectOnDown.get(this); }
    Selectable* selectOnLeft() const { return m_SelectOnLeft.get(this); }
    Selectable* selectOnRight() const { return m_SelectOnRight.get(this); }
    void setSelectOnUp(Selectable* s) { m_SelectOnUp.set(s); }
    void setSelectOnDown(Selectable* s) { m_SelectOnDown.set(s); }
    void setSelectOnLeft(Selectable* s) { m_SelectOnLeft.set(s); }
    void setSelectOnRight(Selectable* s) { m_SelectOnRight.set(s); }
    ObjectPath<Selectable>& selectOnUpReference() { return m_SelectOnUp; }
    const ObjectPath<Selectable>& selectOnUpReference() const { return m_SelectOnUp; }
    ObjectPath<Selectable>& selectOnDownReference() { return m_SelectOnDown; }
    const ObjectPath<Selectable>& selectOnDownReference() const { return m_SelectOnDown; }
    ObjectPath<Selectable>& selectOnLeftReference() { return m_SelectOnLeft; }
    const ObjectPath<Selectable>& selectOnLeftReference() const { return m_SelectOnLeft; }
    ObjectPath<Selectable>& selectOnRightReference() { return m_SelectOnRight; }
    const ObjectPath<Selectable>& selectOnRightReference() const { return m_SelectOnRight; }
    // Where a move that way would go from here (null: nowhere). Sliders keep their own axis.
    virtual Selectable* FindSelectableOnUp() const;
    virtual Selectable* FindSelectableOnDown() const;
    virtual Selectable* FindSelectableOnLeft() const;
    virtual Selectable* FindSelectableOnRight() const;
    // The nearest control the pointing direction dir (world space) reaches: active, interactable,
    // navigable, and scored by how far along dir it lies over its squared distance.
    Selectable* FindSelectable(Vector3 dir) const;
    // Every enabled selectable on an active object, in the order they were enabled.
    static const std::vector<Selectable*>& allSelectables();

    Transition transition() const { return m_Transition; }
    void setTransition(Transition t);
    const ColorBlock& colors() const { return m_Colors; }
    void setColors(const ColorBlock& colors);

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
    void OnMove(AxisEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

    ~Selectable() override;

protected:
    Selectable() = default;
    explicit Selectable(uint8_t updateFlags) : Behaviour(updateFlags) {}
    // Called when the state may have changed; the base tints the target graphic (at once while
    // transitionIsInstant(), else over the fade duration).
    virtual void DoStateTransition(SelectionState state);
    bool transitionIsInstant() const { return m_InstantTransition; }
    // Shows state for a moment (a submitted button flashes its pressed tint), then the real state.
    void FlashState(SelectionState state);
    // Re-shows the current state; instant when asked.
    void refresh(bool instant = false);
    // For controls with a value along an axis (0 horizontal, 1 vertical): the signed step an arrow
    // along that axis makes when no selectable lies that way, else 0 (the move navigates).
    float AxisStep(const AxisEventData& eventData, int axis, float step) const;

    // Selects target (when it can be), as a move does.
    void Navigate(AxisEventData& eventData, Selectable* target);

private:
    Selectable* FindAlong(Vector3 localDir) const;
    Selectable* FindExplicitOr(const ObjectPath<Selectable>& target, Vector3 localDir, bool axisAllowed) const;

    bool m_Interactable = true;
    NavigationMode m_Navigation = NavigationMode::Automatic;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    bool m_InstantTransition = false;
    uint64_t m_FlashId = 0;
    ObjectPath<Selectable> m_SelectOnUp, m_SelectOnDown, m_SelectOnLeft, m_SelectOnRight;
    ChildReference<Graphic> m_TargetGraphic;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
};

}  // namespace bv
