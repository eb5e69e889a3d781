#pragma once
// The boot's component types for start scenes: "Main" and "NUpdate" (and the audio components).
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterBootComponents(bv::ComponentRegistry& registry);
// Every component type a template or scene of the game may use: the engine's and the framework's
// UI, the boot's, graphics and tweens. The player reads content with it and bvpack checks content
// against it, so the two always agree; a subsystem with new component types adds them here.
void RegisterGameComponentTypes(bv::ComponentRegistry& registry);

}  // namespace bv::fw
