#pragma once
// Template types of the widgets: lists, small controls, HUDs and model views.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterWidgetComponents(ComponentRegistry& registry);

}  // namespace bv::fw
