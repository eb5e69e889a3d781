#pragma once
// The event bridge's component types as templates and scenes name them: "LuaEvent" (no fields;
// scripts bind it), "EventDispatcher" (m_EventRecievers: paths to EventReciever objects) and
// "EventReciever" (m_EventTrigger, m_Button, m_InputField, m_ScrollRect, m_ScrollBar, m_Slider,
// m_Toggle, m_ChangeDragEvent: paths to the targets). Paths start at the component's object;
// ".." steps to the parent.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterEventBridgeComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
