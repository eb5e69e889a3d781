/*
 * Registers the three event bridge components, giving each one function that fills it from
 * template fields and one that copies it from another instance. Only object paths are handed over
 * at this stage; the dispatcher and receiver look the objects up through ObjectPath::get when an
 * event arrives. A field must therefore be handled in both functions to survive loading and
 * copying.
 */
#include "framework/scripting/EventBridgeComponentTypes.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "framework/scripting/EventDispatcher.h"
#include "framework/scripting/EventReciever.h"
#include "framework/scripting/LuaEvent.h"

namespace bv::fw {

namespace {

// An absent field leaves the reference as it was, so a template names only the targets it uses.
template <class T>
void ReadPath(FieldReader& f, const std::string& field, ObjectPath<T>& ref) {
    if (f.has(field)) ref.setPath(f.getString(field));
}

void ReadRecievers(EventDispatcher& d, FieldReader& f) {
    const nlohmann::json* list = f.getJson("m_EventRecievers");
    if (!list) return;
    if (!list->is_array()) f.fail("m_EventRecievers", "must be an array of object paths");
    // Entries are appended in array order, which is also the order in which the dispatcher later
    // serves its receivers.
    for (const auto& item : *list) {
        if (!item.is_string()) f.fail("m_EventRecievers", "every receiver is an object path, got " + item.dump());
        d.m_EventRecievers.emplace_back();
        d.m_EventRecievers.back().setPath(item.get<std::string>());
    }
}

}  // namespace

void RegisterEventBridgeComponents(ComponentRegistry& registry) {
    registry.Register<LuaEvent>(
        "LuaEvent", [](LuaEvent&, FieldReader&) {},
        // Bindings belong to the scripts that made them.
        [](LuaEvent&, const LuaEvent&) {});
    registry.Register<EventDispatcher>(
        "EventDispatcher", ReadRecievers, [](EventDispatcher& d, const EventDispatcher& s) {
            // Clearing first makes the copy replace the list: two old entries and three copied
            // ones leave three. The two must be different objects, or this would empty the source
            // too.
            d.m_EventRecievers.clear();
            for (auto& r : s.m_EventRecievers) {
                d.m_EventRecievers.emplace_back();
                d.m_EventRecievers.back().copyFrom(r);
            }
        });
    registry.Register<EventReciever>(
        "EventReciever",
        [](EventReciever& r, FieldReader& f) {
            ReadPath(f, "m_EventTrigger", r.m_EventTrigger);
            ReadPath(f, "m_Button", r.m_Button);
            ReadPath(f, "m_InputField", r.m_InputField);
            ReadPath(f, "m_ScrollRect", r.m_ScrollRect);
            ReadPath(f, "m_ScrollBar", r.m_ScrollBar);
            ReadPath(f, "m_Slider", r.m_Slider);
            ReadPath(f, "m_Toggle", r.m_Toggle);
            ReadPath(f, "m_ChangeDragEvent", r.m_ChangeDragEvent);
        },
        [](EventReciever& d, const EventReciever& s) {
            // Copied field by field, so a target added to the reader above but not here would be
            // missing from copies.
            d.m_EventTrigger.copyFrom(s.m_EventTrigger);
            d.m_Button.copyFrom(s.m_Button);
            d.m_InputField.copyFrom(s.m_InputField);
            d.m_ScrollRect.copyFrom(s.m_ScrollRect);
            d.m_ScrollBar.copyFrom(s.m_ScrollBar);
            d.m_Slider.copyFrom(s.m_Slider);
            d.m_Toggle.copyFrom(s.m_Toggle);
            d.m_ChangeDragEvent.copyFrom(s.m_ChangeDragEvent);
        });
}

}  // namespace bv::fw
