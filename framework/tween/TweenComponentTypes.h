#pragma once
// Registers the tween components with a component registry, so templates can carry them.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterTweenComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
