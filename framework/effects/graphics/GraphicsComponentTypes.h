#pragma once
// Registers the mesh and material effect components with the template component registry.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterGraphicsComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
