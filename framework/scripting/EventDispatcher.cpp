/*
 * Awake finds or adds the object's EventTrigger, Start hangs one entry per event kind on it, and
 * each distributing entry leads to Distribute, which passes the event to the receivers. Awake has
 * to run before Start, because entries are added only while m_Event refers to a trigger.
 */
#include "framework/scripting/EventDispatcher.h"

#include <string>

#include "engine/core/GameObject.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

// Paths are resolved anew on each call, relative to this component. Those that find nothing are
// left out, so the result can be shorter than m_EventRecievers.
std::vector<EventReciever*> EventDispatcher::recievers() const {
    std::vector<EventReciever*> out;
    for (auto& r : m_EventRecievers)
        if (EventReciever* p = r.get(this)) out.push_back(p);
    return out;
}

void EventDispatcher::setRecievers(const std::vector<EventReciever*>& recievers) {
    m_EventRecievers.clear();
    for (EventReciever* r : recievers) {
        m_EventRecievers.emplace_back();
        m_EventRecievers.back().set(r);
    }
}

void EventDispatcher::Awake() {
    GameObject* obj = gameObject();
    EventTrigger* t = obj->GetComponent<EventTrigger>();
    m_Event = t ? t : obj->AddComponent<EventTrigger>();
}

void EventDispatcher::Start() {
    using T = EventTriggerType;
    for (T type : {T::BeginDrag, T::Drag, T::Drop, T::EndDrag, T::InitializePotentialDrag, T::PointerClick, T::PointerDown,
                   T::PointerEnter, T::PointerExit, T::PointerUp, T::Scroll})
        addEntry(type, true);
    addEntry(T::Move, false);
}

void EventDispatcher::addEntry(EventTriggerType type, bool distributes) {
    EventTrigger* trigger = m_Event.get();
    if (!trigger) return;
    if (m_EntryMap.count(type)) {
        Debugger::LogError("EventDispatcher on " + gameObject()->name() + ": a second " + std::string(ToString(type)) +
                           " entry is refused");
        return;
    }
    auto entry = trigger->AddEntry(type);
    if (distributes) {
        // The entry belongs to the trigger and can outlast this dispatcher, so the listener keeps
        // a handle and checks it on each event.
        Handle<EventDispatcher> self = this;
        entry->callback.AddListener([self, type](BaseEventData& data) {
            EventDispatcher* d = self.get();
            if (d && d->isActiveAndEnabled()) d->Distribute(type, data);
        });
    }
    m_EntryMap[type] = entry;
}

void EventDispatcher::Distribute(EventTriggerType type, BaseEventData& data) {
    // A receiver whose trigger is this dispatcher's own would send the event round for ever.
    if (m_Distributing) return;
    m_Distributing = true;
    // The loop runs over a fresh vector, so a setRecievers call made by a handler takes effect
    // from the next event.
    for (EventReciever* r : recievers()) r->PassEvent(int(type), data);
    m_Distributing = false;
}

}  // namespace bv::fw
