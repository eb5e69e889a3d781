#pragma once
// Registers the effect components with a component registry, so templates and scenes can carry
// them (players, lines, lightning, attachers, camera shakes, time switches, post effects, ...).
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterEffectComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
