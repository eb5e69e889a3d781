#pragma once
// Registers the clip loader ("AnimationClip" entries, JSON) and the Animation component type.
namespace bv {

class AssetLoaderRegistry;
class ComponentRegistry;

void RegisterAnimationAssetLoaders(AssetLoaderRegistry& registry);
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace bv
