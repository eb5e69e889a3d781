#pragma once
// Makes one touch area forward the pointer events it receives to a list of receivers, in list
// order: on start it adds its own event-trigger entries for the pointer, drag, drop and scroll
// kinds (and a Move entry that does nothing). The entries act only while this component is
// enabled on an active object.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ObjectPath.h"
#include "framework/scripting/EventReciever.h"

namespace bv::fw {

class EventDispatcher : public Behaviour {
public:
    EventDispatcher() = default;
    std::string_view typeName() const override { return "EventDispatcher"; }

    // Set by templates (paths, ".." for the parent) or by code and scripts.
    std::vector<ObjectPath<EventReciever>> m_EventRecievers;
    std::vector<EventReciever*> recievers() const;
    void setRecievers(const std::vector<EventReciever*>& recievers);

    EventTrigger* mEvent() const { return m_Event.get(); }
    const std::map<EventTriggerType, std::shared_ptr<EventTrigger::Entry>>& mEventEntryMap() const { return m_EntryMap; }

    // Calls PassEvent on every receiver in order.
    void Distribute(EventTriggerType type, BaseEventData& data);

    void Awake() override;
    void Start() override;

private:
    // A second entry of one kind is refused with an error.
    void addEntry(EventTriggerType type, bool distributes);

    Handle<EventTrigger> m_Event;
    std::map<EventTriggerType, std::shared_ptr<EventTrigger::Entry>> m_EntryMap;
    bool m_Distributing = false;
};

}  // namespace bv::fw
