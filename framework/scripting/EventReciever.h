#pragma once
// Takes UI events forwarded by an EventDispatcher (or a script) and hands each to the controls
// it names, so a control reacts to touches that land on another object. Each target hears the
// handler of the event's kind among the kinds it supports; a button hears BeginDrag as
// Deselect, so a press that turns into a drag elsewhere leaves it unselected.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/EventTriggerType.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace bv::fw {

class EventReciever : public Behaviour {
public:
    EventReciever() = default;
    std::string_view typeName() const override { return "EventReciever"; }

    // Targets, set by templates (paths from this object, ".." for the parent) or by code.
    ObjectPath<EventTrigger> m_EventTrigger;
    ObjectPath<Button> m_Button;
    ObjectPath<InputField> m_InputField;
    ObjectPath<ScrollRect> m_ScrollRect;
    ObjectPath<Scrollbar> m_ScrollBar;
    ObjectPath<Slider> m_Slider;
    ObjectPath<Toggle> m_Toggle;
    // Held for scripts; PassEvent forwards nothing to it.
    ObjectPath<Behaviour> m_ChangeDragEvent;

    // Forwards one event to each present target in the order above (trigger, button, input
    // field, scroll view, scroll bar, slider, toggle). An unknown kind number is logged and
    // ignored; returns how many targets heard it.
    int PassEvent(int type, BaseEventData& data);
};

}  // namespace bv::fw
