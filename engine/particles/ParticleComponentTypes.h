#pragma once
// Template types of this library: ParticleSystem, ParticleSystemRenderer and LineRenderer, with
// their JSON fields (docs/particles.md).
namespace bv {

class ComponentRegistry;

void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace bv
