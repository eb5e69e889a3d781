#pragma once
// The panel framework's component types as templates write them: Panel and Widget (moduleName,
// viewName), UILayer and EffectSortOrder (their sorting settings).
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterPanelComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
