#pragma once
// AudioSource and AudioListener as start-scene and template components (the music source on
// "Global", the listener on the main camera).
namespace bv {
class ComponentRegistry;
}

namespace bv::fw {

void RegisterAudioComponents(bv::ComponentRegistry& registry);

}  // namespace bv::fw
