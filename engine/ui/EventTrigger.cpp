/*
 * Dispatches UI events by kind over an ordered list of shared entries; an entry's kind is compared
 * at delivery, so several entries may share one.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace bv {

std::shared_ptr<EventTrigger::Entry> EventTrigger::AddEntry(EventTriggerType type) {
    auto entry = std::make_shared<Entry>();
    entry->eventID = type;
    m_Triggers.push_back(entry);
    return entry;
}

bool EventTrigger::RemoveEntry(const Entry* entry) {
    // Matches by address, so other entries of the same kind stay.
    return std::erase_if(m_Triggers, [entry](const std::shared_ptr<Entry>& e) { return e.get() == entry; }) > 0;
}

std::shared_ptr<EventTrigger::Entry> EventTrigger::FindEntry(EventTriggerType type) const {
    for (auto& e : m_Triggers)
        if (e->eventID == type) return e;
    return nullptr;
}

void EventTrigger::Execute(EventTriggerType type, BaseEventData& data) {
    // The copied pointers also keep a removed entry alive until this delivery ends.
    auto snapshot = m_Triggers;  // a listener may add or remove entries
    for (auto& e : snapshot)
        if (e->eventID == type) e->callback.Invoke(data);
}

}  // namespace bv
