/*
 * Holds the group's toggles as handles and switches them through Toggle::set, looping over the
 * raw-pointer snapshot from toggles() so that a listener which registers or unregisters a toggle
 * does not change the list being walked.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace bv {

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    for (auto& t : m_Toggles)
        if (t.get() == toggle) return;
    m_Toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Drops handles that no longer resolve as well, so dead entries are cleared here, while
    // toggles() merely skips them.
    std::erase_if(m_Toggles, [toggle](const Handle<Toggle>& t) { return !t || t.get() == toggle; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (auto& t : m_Toggles)
        if (Toggle* p = t.get()) out.push_back(p);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* t : toggles())
        if (t != toggle) t->set(false, sendCallback);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool old = m_AllowSwitchOff;
    // Without this the last toggle that is on would refuse to go off; the group's own setting
    // returns after the loop.
    m_AllowSwitchOff = true;
    for (Toggle* t : toggles()) t->set(false, sendCallback);
    m_AllowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    if (m_AllowSwitchOff || AnyTogglesOn()) return;
    std::vector<Toggle*> all = toggles();
    if (!all.empty()) all.front()->setIsOn(true);
}

}  // namespace bv
