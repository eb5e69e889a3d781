#pragma once
// Keeps at most one of its toggles on: turning one on turns the others off. Without
// allowSwitchOff the last toggle that is on cannot be turned off, and a group whose toggles are
// all off turns its first one on when it starts.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bv {

class Toggle;

class ToggleGroup : public Behaviour {
public:
    ToggleGroup() = default;
    std::string_view typeName() const override { return "ToggleGroup"; }

    bool allowSwitchOff() const { return m_AllowSwitchOff; }
    void setAllowSwitchOff(bool v) { m_AllowSwitchOff = v; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off (notifying their listeners when sendCallback).
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Without allowSwitchOff, turns the first toggle on when none is.
    void EnsureValidState();

    void Start() override { EnsureValidState(); }

private:
    std::vector<Handle<Toggle>> m_Toggles;
    bool m_AllowSwitchOff = false;
};

}  // namespace bv
