/*
 * Teaches the component registry to build AudioSource and AudioListener from data. Each
 * registration pairs a callback that reads fields into a component with one that copies a
 * component onto another, so a new AudioSource field has to be added to both.
 */
#include "framework/audio/AudioComponentTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ComponentRegistry.h"

namespace bv::fw {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>(
        "AudioSource",
        [](AudioSource& s, FieldReader& f) {
            // By asset path; a clip that is not loaded is logged with the template's path.
            if (auto clip = f.getAsset<AudioClip>("clip")) s.setClip(std::move(clip));
            // The component's current value is passed as the fallback, so a field absent from the
            // data leaves that setting as it was.
            s.setLoop(f.getBool("loop", s.loop()));
            s.setVolume(f.getFloat("volume", s.volume()));
            s.setPitch(f.getFloat("pitch", s.pitch()));
            s.setMute(f.getBool("mute", s.mute()));
            s.setPriority(f.getInt("priority", s.priority()));
            s.setSpatialBlend(f.getFloat("spatialBlend", s.spatialBlend()));
            s.setMinDistance(f.getFloat("minDistance", s.minDistance()));
            s.setMaxDistance(f.getFloat("maxDistance", s.maxDistance()));
            s.setPlayOnAwake(f.getBool("playOnAwake", s.playOnAwake()));
        },
        [](AudioSource& d, const AudioSource& s) {
            // Unlike the reader, which keeps the old clip when none is found, the copy overwrites
            // the clip even with null.
            d.setClip(s.clip());
            d.setLoop(s.loop());
            d.setVolume(s.volume());
            d.setPitch(s.pitch());
            d.setMute(s.mute());
            d.setPriority(s.priority());
            d.setSpatialBlend(s.spatialBlend());
            d.setMinDistance(s.minDistance());
            d.setMaxDistance(s.maxDistance());
            d.setPlayOnAwake(s.playOnAwake());
        });
    registry.Register<AudioListener>("AudioListener", [](AudioListener&, FieldReader&) {}, [](AudioListener&, const AudioListener&) {});
}

}  // namespace bv::fw
