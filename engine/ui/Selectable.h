#pragma once
// Base of UI controls the player can operate. A control is interactable when its own switch is
// on and no canvas group above it turns interaction off.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/Graphic.h"

namespace bv {

class Selectable : public Behaviour {
public:
    std::string_view typeName() const override { return "Selectable"; }

    bool interactable() const { return m_Interactable; }
    void setInteractable(bool v) { m_Interactable = v; }
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    // The graphic that shows the control's state; not owned.
    Graphic* targetGraphic() const { return m_TargetGraphic.get(this); }
    void setTargetGraphic(Graphic* g) { m_TargetGraphic.set(g); }
    ChildReference<Graphic>& targetGraphicReference() { return m_TargetGraphic; }
    const ChildReference<Graphic>& targetGraphicReference() const { return m_TargetGraphic; }

protected:
    Selectable() = default;

private:
    bool m_Interactable = true;
    ChildReference<Graphic> m_TargetGraphic;
};

}  // namespace bv
