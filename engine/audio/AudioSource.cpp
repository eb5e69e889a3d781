/*
 * Drives voices in the AudioSystem by id and holds the settings they play with. Play and
 * PlayOneShot start voices and keep the returned ids; the other calls pass an id back, and a voice
 * that has ended is simply not found, so stale ids and 0 do nothing. The setters only store
 * values, which the system fetches through voiceSettings. Starting goes through system(), while
 * stopping and queries use Find, which returns null when no system exists.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace bv {

AudioSystem* AudioSource::system() const { return Engine::current() ? &AudioSystem::Get() : nullptr; }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Reassigning the same clip returns early and so does not cut the sound.
    if (clip == m_Clip) return;
    if (AudioSystem* s = AudioSystem::Find()) s->StopVoice(m_Voice);
    m_Voice = 0;
    m_Clip = std::move(clip);
}

void AudioSource::setClip(AudioClip* clip) {
    // Clips are always made shared; one from a script is a weak pointer to such a clip.
    setClip(clip && !clip->isDestroyed() ? clip->shared_from_this() : std::shared_ptr<AudioClip>());
}

void AudioSource::Play() {
    AudioSystem* s = system();
    if (!s || !m_Clip || IsNull(gameObject()) || !gameObject()->activeInHierarchy()) return;
    // Play restarts: the old voice goes before the new one claims a slot, so a full mixer need not
    // evict another sound for it.
    s->StopVoice(m_Voice);
    m_Voice = s->StartVoice(this, m_Clip, m_Priority, 1.0f, true, 0.0);
}

void AudioSource::Stop() {
    if (AudioSystem* s = AudioSystem::Find()) {
        s->StopVoice(m_Voice);
        for (auto id : m_OneShots) s->StopVoice(id);
    }
    m_Voice = 0;
    m_OneShots.clear();
}

void AudioSource::Pause() {
    if (AudioSystem* s = AudioSystem::Find()) s->PauseVoice(m_Voice, true);
}

void AudioSource::UnPause() {
    if (AudioSystem* s = AudioSystem::Find()) s->PauseVoice(m_Voice, false);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    AudioSystem* s = system();
    if (!s || IsNull(clip) || IsNull(gameObject()) || !gameObject()->activeInHierarchy()) return;
    dropOneShots();
    // Id 0 means no voice was started. The volume scale and the false for followsLoop stay with
    // the voice, so a one-shot ends even on a looping source.
    if (auto id = s->StartVoice(this, clip->shared_from_this(), m_Priority, std::clamp(volumeScale, 0.0f, 1.0f), false, 0.0))
        m_OneShots.push_back(id);
}

// Called before each new one-shot so that ids of ended voices do not pile up.
void AudioSource::dropOneShots() {
    AudioSystem* s = AudioSystem::Find();
    std::erase_if(m_OneShots, [s](AudioSystem::VoiceId id) { return !s || !s->IsVoiceAlive(id); });
}

bool AudioSource::isPlaying() const {
    AudioSystem* s = AudioSystem::Find();
    return s && s->IsVoicePlaying(m_Voice);
}

bool AudioSource::isPaused() const {
    AudioSystem* s = AudioSystem::Find();
    // Alive but not playing means paused; an ended voice is neither.
    return s && s->IsVoiceAlive(m_Voice) && !s->IsVoicePlaying(m_Voice);
}

float AudioSource::time() const {
    AudioSystem* s = AudioSystem::Find();
    return s ? float(s->VoiceTime(m_Voice)) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (AudioSystem* s = AudioSystem::Find()) s->SetVoiceTime(m_Voice, seconds);
}

void AudioSource::setVolume(float v) { m_Volume = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::setPitch(float p) { m_Pitch = std::clamp(p, 0.01f, 3.0f); }
void AudioSource::setPriority(int p) { m_Priority = std::clamp(p, 0, 256); }
void AudioSource::setSpatialBlend(float b) { m_SpatialBlend = std::clamp(b, 0.0f, 1.0f); }
void AudioSource::setMinDistance(float d) { m_MinDistance = std::max(0.0f, d); }
void AudioSource::setMaxDistance(float d) { m_MaxDistance = std::max(0.01f, d); }

VoiceSettings AudioSource::voiceSettings() const {
    VoiceSettings s;
    // Mute is applied here as zero gain, so m_Volume survives and playback keeps advancing.
    s.gain = m_Mute ? 0.0f : m_Volume;
    s.pitch = m_Pitch;
    s.loop = m_Loop;
    s.spatialBlend = m_SpatialBlend;
    s.position = transform() ? transform()->position() : Vector3{};
    s.minDistance = m_MinDistance;
    s.maxDistance = m_MaxDistance;
    return s;
}

void AudioSource::Start() {
    // NOTE: at Start rather than at Awake, so a source added and given its clip in code plays too.
    if (m_PlayOnAwake && m_Clip && !isPlaying()) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace bv
