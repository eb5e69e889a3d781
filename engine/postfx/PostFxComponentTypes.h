#pragma once
// Template types of the post-processing passes: BloomPass and BlurPass on camera objects.
namespace bv {

class ComponentRegistry;

void RegisterPostFxComponents(ComponentRegistry& registry);

}  // namespace bv
