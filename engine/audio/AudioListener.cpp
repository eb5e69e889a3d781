/*
 * Keeps a listener registered with the current engine's AudioSystem from OnEnable until OnDisable,
 * which tolerates a missing system.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace bv {

void AudioListener::OnEnable() { AudioSystem::Get().AddListener(this); }

void AudioListener::OnDisable() {
    if (AudioSystem* s = AudioSystem::Find()) s->RemoveListener(this);
}

}  // namespace bv
