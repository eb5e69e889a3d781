#pragma once
// The boot's component types for start scenes: "Main" and "NUpdate" (and the audio components).
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterBootComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
