/*
 * Reads and changes the selection through the current event system, handing this event along;
 * without a system, the selection is null and setting it does nothing.
 */
#include "engine/ui/BaseEventData.h"

#include "engine/ui/EventSystem.h"

namespace bv {

GameObject* BaseEventData::selectedObject() const {
    EventSystem* system = EventSystem::current();
    return system ? system->currentSelectedGameObject() : nullptr;
}

void BaseEventData::setSelectedObject(GameObject* obj) {
    if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(obj, this);
}

}  // namespace bv
