#pragma once
// An on/off control: a click or Submit flips it, listeners hear every change made through
// setIsOn. In a ToggleGroup, turning it on turns the others off. The checkmark graphic is
// enabled while it is on.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace bv {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    Toggle() = default;
    std::string_view typeName() const override { return "Toggle"; }

    bool isOn() const { return m_IsOn; }
    void setIsOn(bool v) { set(v, true); }
    void SetIsOnWithoutNotify(bool v) { set(v, false); }

    // The group, set directly or by a path from this object ("../Tabs": ".." steps to the parent).
    ToggleGroup* group() const;
    void setGroup(ToggleGroup* group);
    void setGroupPath(std::string path);
    const std::string& groupPath() const { return m_GroupPath; }

    Graphic* graphic() const { return m_Graphic.get(this); }
    void setGraphic(Graphic* g) {
        m_Graphic.set(g);
        showState();
    }
    ChildReference<Graphic>& graphicReference() { return m_Graphic; }
    const ChildReference<Graphic>& graphicReference() const { return m_Graphic; }

    UiEvent<bool>& onValueChanged() { return m_OnValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend class ToggleGroup;
    void set(bool v, bool notify);
    void flip();
    void showState();
    void joinGroup(ToggleGroup* group);

    bool m_IsOn = false;
    ChildReference<Graphic> m_Graphic;
    Handle<ToggleGroup> m_Group;
    std::string m_GroupPath;
    bool m_GroupResolved = false;
    UiEvent<bool> m_OnValueChanged;
};

}  // namespace bv
