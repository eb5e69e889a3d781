#pragma once
// A sound emitter on a scene object: one clip played (and looped, paused, moved in time) on its
// own voice, plus fire-and-forget one-shots on voices of their own. Settings are read by the
// AudioSystem at the end of every frame; disabling or destroying the source silences it.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Behaviour.h"

namespace bv {

class AudioSource : public Behaviour {
public:
    AudioSource() = default;
    std::string_view typeName() const override { return "AudioSource"; }

    AudioClip* clip() const { return m_Clip.get(); }
    // A new clip stops the one playing.
    void setClip(std::shared_ptr<AudioClip> clip);
    void setClip(AudioClip* clip);

    void Play();
    void Stop();  // also the one-shots
    void Pause();
    void UnPause();
    // Plays clip once on a voice of its own at volume × volumeScale (at most full volume); Stop
    // ends it too.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip.
    float time() const;
    void setTime(float seconds);

    bool loop() const { return m_Loop; }
    void setLoop(bool loop) { m_Loop = loop; }
    float volume() const { return m_Volume; }
    void setVolume(float v);
    float pitch() const { return m_Pitch; }
    void setPitch(float p);
    bool mute() const { return m_Mute; }
    void setMute(bool mute) { m_Mute = mute; }
    // 0 is the most important, 256 the least; a full mixer gives way to the more important.
    int priority() const { return m_Priority; }
    void setPriority(int p);
    // 0 plays in 2-D (no panning or distance), 1 fully at the object's position.
    float spatialBlend() const { return m_SpatialBlend; }
    void setSpatialBlend(float b);
    float minDistance() const { return m_MinDistance; }
    void setMinDistance(float d);
    float maxDistance() const { return m_MaxDistance; }
    void setMaxDistance(float d);
    bool playOnAwake() const { return m_PlayOnAwake; }
    void setPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    VoiceSettings voiceSettings() const;

    void Start() override;
    void OnDisable() override;

private:
    AudioSystem* system() const;
    void dropOneShots();

    std::shared_ptr<AudioClip> m_Clip;
    AudioSystem::VoiceId m_Voice = 0;
    std::vector<AudioSystem::VoiceId> m_OneShots;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_PlayOnAwake = true;
    float m_Volume = 1;
    float m_Pitch = 1;
    int m_Priority = 128;
    float m_SpatialBlend = 0;
    float m_MinDistance = 1;
    float m_MaxDistance = 500;
};

}  // namespace bv
