#pragma once
// The game's sound: one music track on the source of the manager's own object, fire-and-forget
// one-shot emitters for effects (at most m_maxPlayingSound counted at once), effect-pack sounds
// with a cap per sound, and audio sources that scripts register by name. Clips come through the
// resource manager from the sound directory and stay cached by key ("hit.mp3"). The two switch
// bits (1 effects, 2 music) are tested when a sound is requested, not while it plays.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/effects/EffectPack.h"

namespace bv::fw {

class SoundManager : public Manager {
public:
    using AudioAttr = EffectPack::AudioAttr;
    using ClipCallback = std::function<void(std::shared_ptr<AudioClip> clip, const std::string& key)>;

    struct PackAudioInfo {
        Handle<GameObject> audioSourceObj;
        std::vector<AudioAttr> audioAttrs;
    };

    static constexpr const char* kSoundRoot = "ResourcesDynamic/ArtRes/Sounds/";
    static constexpr int32_t m_maxPlayingSound = 20;
    static constexpr float AudioSourceMaxDistance = 20;

    SoundManager() = default;
    std::string_view typeName() const override { return "SoundManager"; }

    // Takes the audio source of its own object for the music (adds one when there is none).
    void Start() override;
    // Ready at once; starts the two queue tasks.
    void OnManagerReady() override;

    // Effects at the main camera (now or after delayTime seconds) or at a world point.
    void PlaySoundClip(const std::string& abName, const std::string& type = "mp3");
    void PlaySoundClip(const std::string& abName, float delayTime, const std::string& type = "mp3");
    void PlaySoundClip(const std::string& abName, Vector3 point, const std::string& type);

    void PlayBackSound(const std::string& abName, const std::string& type = "mp3", bool isLoop = true);
    void StopBackSound();

    // code: binary digits, "11" both on, "10" music only, "01" effects only, "00" none. Anything
    // else is an error and changes nothing.
    void SetSoundSwitch(const std::string& code);
    void SwitchMusic(const std::string& currentMusic);
    void SwitchSoundClip();

    // Pack sounds, queued and started one list per frame.
    void RegisterAudioAttrList(std::vector<AudioAttr> audioAttrs);
    void RegisterPackAudio(PackAudioInfo packAudio);

    void RegisteAudioSource(const std::string& name, AudioSource* audio);
    AudioSource* RegisteAudioSource(const std::string& name, const std::string& abName, const std::string& type,
                                    GameObject* gameObject, bool isPlay = true);
    AudioSource* FindAudioByName(const std::string& name);
    void PlayAudioByName(const std::string& name);
    void StopAudioByName(const std::string& name);
    void ResumeAudioByName(const std::string& name);
    void RemoveAudioByName(const std::string& name);
    void StopAllAudio();
    void PauseAllAudio();
    void ResumeAllAudio();
    void RemoveAllAudio();

    std::shared_ptr<AudioClip> GetAudioClip(const std::string& abName, const std::string& type);
    void LoadAudioSource(const std::string& abName, const std::string& type, ClipCallback func);
    void LoadAudioSource(const std::string& key, ClipCallback func);
    void ReleaseAudio();

    // State, for scripts' debugging and tests.
    int32_t AudioSwitchCode() const { return m_audioSwitchCode; }
    bool IsSoundOn() const { return (m_audioSwitchCode & 1) != 0; }
    bool IsMusicOn() const { return (m_audioSwitchCode & 2) != 0; }
    const std::string& BackSoundKey() const { return m_backSoundKey; }
    int32_t TotalPlaying() const { return m_totalPlaying; }
    int32_t PackPlaying(const std::string& key) const;
    AudioSource* GlobalAudio() const { return m_globalAudio.get(); }
    bool IsCached(const std::string& key) const { return m_sounds.count(key) != 0; }

    static std::string KeyOf(const std::string& abName, const std::string& type) { return abName + "." + type; }

private:
    void Get(const std::string& key, ClipCallback cb);
    // The cap and the start of a plain effect (after its delay, for the delayed form).
    void StartEffect(const std::string& key, std::optional<Vector3> point);
    Task DelayedEffect(std::string key, float delayTime);
    Task PackSound(AudioAttr attr, bool onObject, Handle<GameObject> obj);
    Task OneShot(std::shared_ptr<AudioClip> clip, std::string key, Vector3 point, Handle<GameObject> parent,
                 std::function<void(const std::string&)> done);
    Task ClipListQueue();
    Task PackQueue();
    AudioSource* Registered(const std::string& name);

    Handle<AudioSource> m_globalAudio;
    std::map<std::string, std::shared_ptr<AudioClip>> m_sounds;
    std::map<std::string, Handle<AudioSource>> m_audioSources;
    std::vector<Handle<AudioSource>> m_pauseList;
    std::deque<std::vector<AudioAttr>> m_loadingClipList;
    std::deque<PackAudioInfo> m_loadingPackClipList;
    std::string m_backSoundKey;
    std::map<std::string, int32_t> m_packPlaying;
    std::set<std::string> m_missingPackSounds;  // pack sound keys whose clip did not load
    int32_t m_totalPlaying = 0;
    int32_t m_audioSwitchCode = 3;
};

}  // namespace bv::fw
