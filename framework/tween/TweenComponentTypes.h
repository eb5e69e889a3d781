#pragma once
// Registers the tween components, the clip and sprite-frame players and the engine's Animation
// (with its clip loader) with a component registry, so templates can carry them.
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterTweenComponents(bv::ComponentRegistry& registry);
// AnimationPlayer, CharacterPlayer, ImageSpriteAnimation, UISpriteFrameAnimation.
void RegisterAnimationPlayers(bv::ComponentRegistry& registry);

}  // namespace bv::fw
