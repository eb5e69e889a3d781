/*
 * Plays background music, one-shot effects and sources registered by name, with clips cached by
 * key in m_sounds. Effects pass through Get, which answers at once from the cache or later from a
 * load, and then OneShot, whose completion callback lowers the playing counts. Registered
 * attribute lists wait in two queues that tasks started by OnManagerReady drain one entry a frame.
 * Callbacks that can outlast the manager hold a Handle to it and test it before touching its
 * members.
 */
#include "framework/audio/SoundManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

namespace {

// Leaves out untouched when there is no main camera, so callers must test the result before using
// it.
bool CameraPosition(Vector3& out) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    out = camera->transform()->position();
    return true;
}

}  // namespace

SoundManager* App::soundManager() { return Instance().GetManager<SoundManager>("SoundManager"); }

void SoundManager::Start() {
    m_globalAudio = Handle<AudioSource>(GetComponent<AudioSource>());
    if (!m_globalAudio) {
        // NOTE: without a source set up on the object music would never play; a plain 2-D one does.
        auto* source = gameObject()->AddComponent<AudioSource>();
        source->setPlayOnAwake(false);
        m_globalAudio = Handle<AudioSource>(source);
    }
}

void SoundManager::OnManagerReady() {
    Manager::OnManagerReady();
    // Both queue tasks loop for as long as they are run. Lists registered before this point simply
    // wait in their queues.
    StartTask(this, ClipListQueue());
    StartTask(this, PackQueue());
}

void SoundManager::Get(const std::string& key, ClipCallback cb) {
    // On a cache hit the callback runs before Get returns, so callers must set any state the
    // callback reads before calling Get.
    if (auto it = m_sounds.find(key); it != m_sounds.end()) {
        cb(it->second, key);
        return;
    }
    ResourceManager* rm = App::resourceManager();
    if (!rm) {
        Debugger::LogError("PlayBackSound fail: " + key);
        cb(nullptr, key);
        return;
    }
    Handle<SoundManager> self(this);
    rm->LoadResource<AudioClip>(kSoundRoot + key, [self, key, cb = std::move(cb)](std::shared_ptr<AudioClip> clip) {
        if (!self) return;  // the manager went away while the clip loaded
        if (!clip) {
            Debugger::LogError("PlayBackSound fail: " + key);
            cb(nullptr, key);
            return;
        }
        // Two loads of the same key can overlap. emplace keeps the entry that arrived first, and
        // both callbacks receive that cached clip. A failed load is not stored, so the next
        // request for the key tries again.
        auto [it, added] = self->m_sounds.emplace(key, clip);
        cb(it->second, key);
    });
}

void SoundManager::LoadAudioSource(const std::string& abName, const std::string& type, ClipCallback func) {
    Get(KeyOf(abName, type), std::move(func));
}
void SoundManager::LoadAudioSource(const std::string& key, ClipCallback func) { Get(key, std::move(func)); }

std::shared_ptr<AudioClip> SoundManager::GetAudioClip(const std::string& abName, const std::string& type) {
    std::string key = KeyOf(abName, type);
    if (auto it = m_sounds.find(key); it != m_sounds.end()) return it->second;
    ResourceManager* rm = App::resourceManager();
    // Loads on the spot instead of through a callback, but shares the m_sounds cache with Get. A
    // null result returns before the store below, so the cache never holds a null clip from here.
    auto clip = rm ? rm->LoadResourceSync<AudioClip>(kSoundRoot + key) : nullptr;
    if (!clip) {
        Debugger::LogDebug("Can't find file:" + key);
        return nullptr;
    }
    m_sounds[key] = clip;
    return clip;
}

// Drops only the cache's own references; a running OneShot keeps its clip through its own shared
// pointer. The next request for a key loads it again.
void SoundManager::ReleaseAudio() { m_sounds.clear(); }

int32_t SoundManager::PackPlaying(const std::string& key) const {
    auto it = m_packPlaying.find(key);
    return it == m_packPlaying.end() ? 0 : it->second;
}

// ---- effects

Task SoundManager::OneShot(std::shared_ptr<AudioClip> clip, std::string key, Vector3 point, Handle<GameObject> parent,
                           std::function<void(const std::string&)> done) {
    // The arguments are taken by value because the coroutine goes on after the caller's variables
    // are gone.
    GameObject* obj = GameObject::Create("One shot audio", parent ? parent->transform() : nullptr);
    // With a parent the sound sits at the parent's origin and point is ignored; without one, point
    // is a world position.
    if (parent) obj->transform()->setLocalPosition({0, 0, 0});
    else obj->transform()->setPosition(point);
    auto* source = obj->AddComponent<AudioSource>();
    source->setPlayOnAwake(false);
    source->setClip(clip);
    source->setSpatialBlend(1);
    source->setVolume(1);
    source->setMaxDistance(AudioSourceMaxDistance);
    source->Play();
    float length = clip->length();
    // The floor of 0.01 keeps the destroy delay above zero when time is stopped. A 3 second clip
    // at time scale 0.5 gets a delay of 1.5.
    float timeScale = std::max(Engine::current()->time().timeScale, 0.01f);
    Object::Destroy(obj, length * timeScale);
    co_await WaitSeconds{length};
    // Runs after the wait and does not touch obj, which may already be destroyed. The callers'
    // callbacks give back the playing slot here.
    if (done) done(key);
}

void SoundManager::StartEffect(const std::string& key, std::optional<Vector3> point) {
    // At the limit the request is dropped, not queued for later.
    if (m_totalPlaying >= m_maxPlayingSound) {
        Log::Info("SoundClip: Max TotalSound Playing ===" + key);
        return;
    }
    Handle<SoundManager> self(this);
    Get(key, [self, point](std::shared_ptr<AudioClip> clip, const std::string& key) {
        Vector3 at;
        // The camera position is the default place for an effect. A camera is required even when a
        // point is given, because the point only replaces the position afterwards.
        if (!self || !clip || !CameraPosition(at)) return;
        if (point) at = *point;
        // Counted only once the clip and position are known, so a request that fails earlier has
        // no slot to give back.
        ++self->m_totalPlaying;
        StartTask(self.get(), self->OneShot(clip, key, at, nullptr, [self](const std::string&) {
            if (self) --self->m_totalPlaying;
        }));
    });
}

void SoundManager::PlaySoundClip(const std::string& abName, const std::string& type) {
    Log::Info("SoundClip: PlayClip Name===" + abName);
    if (!IsSoundOn()) return;
    StartEffect(KeyOf(abName, type), std::nullopt);
}

void SoundManager::PlaySoundClip(const std::string& abName, Vector3 point, const std::string& type) {
    Log::Info("SoundClip: AtPointPlayClip Name===" + abName);
    if (!IsSoundOn()) return;
    StartEffect(KeyOf(abName, type), point);
}

void SoundManager::PlaySoundClip(const std::string& abName, float delayTime, const std::string& type) {
    StartTask(this, DelayedEffect(KeyOf(abName, type), delayTime));
}

Task SoundManager::DelayedEffect(std::string key, float delayTime) {
    // The switch is read once, before the wait; turning effects off during the delay does not
    // cancel this one.
    if (!IsSoundOn()) co_return;
    Log::Info("SoundClip: SyncPlayClip Name===" + key);
    // Adds up frame times until the delay is reached: 0.5 at 0.2 a frame waits three frames. A
    // delay of zero or less skips the loop.
    for (float waited = 0; waited < delayTime;) {
        co_await NextFrame{};
        waited += Engine::current()->time().deltaTime;
    }
    StartEffect(key, std::nullopt);
}

// ---- pack sounds

Task SoundManager::PackSound(AudioAttr attr, bool onObject, Handle<GameObject> obj) {
    if (!IsSoundOn()) co_return;
    for (float waited = 0; waited < attr.DelayTime;) {
        co_await NextFrame{};
        waited += Engine::current()->time().deltaTime;
    }
    std::string key = KeyOf(attr.AudioName, attr.AudioType);
    // Tested after the delay, so the limits apply to what is playing at that moment. With MaxNum 2
    // and two copies playing, a third is dropped.
    if (PackPlaying(key) >= attr.MaxNum || m_totalPlaying >= m_maxPlayingSound) co_return;
    // NOTE: a pack sound that did not load is named in the log once, not at every play.
    if (m_missingPackSounds.count(key)) co_return;
    Handle<SoundManager> self(this);
    Get(key, [self, onObject, obj](std::shared_ptr<AudioClip> clip, const std::string& key) {
        Vector3 at;
        if (self && !clip) self->m_missingPackSounds.insert(key);
        // The target object may have been destroyed during the delay or the load; its sound is
        // then dropped rather than played at the camera.
        if (!self || !clip || !CameraPosition(at) || (onObject && !obj)) return;
        ++self->m_packPlaying[key];
        ++self->m_totalPlaying;
        StartTask(self.get(), self->OneShot(clip, key, at, onObject ? obj : nullptr, [self](const std::string& key) {
            if (!self) return;
            auto it = self->m_packPlaying.find(key);
            if (it == self->m_packPlaying.end()) return;
            // The entry stays in the map at zero, ready for the next play of this key.
            --it->second;
            --self->m_totalPlaying;
        }));
    });
}

void SoundManager::RegisterAudioAttrList(std::vector<AudioAttr> audioAttrs) { m_loadingClipList.push_back(std::move(audioAttrs)); }

void SoundManager::RegisterPackAudio(PackAudioInfo packAudio) { m_loadingPackClipList.push_back(std::move(packAudio)); }

Task SoundManager::ClipListQueue() {
    while (true) {
        if (!m_loadingClipList.empty()) {
            // The list is moved out and its slot popped before any task starts, so a registration
            // made meanwhile cannot disturb the loop. Each attribute gets its own task, so their
            // delays run side by side.
            std::vector<AudioAttr> list = std::move(m_loadingClipList.front());
            m_loadingClipList.pop_front();
            for (auto& attr : list) StartTask(this, PackSound(attr, false, nullptr));
        }
        co_await NextFrame{};
    }
}

Task SoundManager::PackQueue() {
    while (true) {
        if (!m_loadingPackClipList.empty()) {
            PackAudioInfo info = std::move(m_loadingPackClipList.front());
            m_loadingPackClipList.pop_front();
            for (auto& attr : info.audioAttrs) StartTask(this, PackSound(attr, true, info.audioSourceObj));
        }
        co_await NextFrame{};
    }
}

// ---- music and switches

void SoundManager::PlayBackSound(const std::string& abName, const std::string& type, bool isLoop) {
    if (!IsMusicOn()) return;
    // Stored before Get because a cached clip calls back at once and the callback compares against
    // it. If A is requested and then B while A loads, A's callback finds B here and gives up.
    m_backSoundKey = KeyOf(abName, type);
    Handle<SoundManager> self(this);
    Get(m_backSoundKey, [self, isLoop](std::shared_ptr<AudioClip> clip, const std::string& key) {
        // A later request or a stop while this one loaded wins.
        if (!self || !clip || key != self->m_backSoundKey) return;
        AudioSource* music = self->m_globalAudio.get();
        if (!music) {
            Debugger::LogError("PlayBackSound fail: no music source for " + key);
            return;
        }
        music->setLoop(isLoop);
        music->setClip(clip);
        music->Play();
    });
}

void SoundManager::StopBackSound() {
    // Clearing the key makes a load still under way discard its clip instead of starting music
    // after the stop.
    m_backSoundKey.clear();
    if (m_globalAudio) m_globalAudio->Stop();
}

void SoundManager::SetSoundSwitch(const std::string& code) {
    int32_t value = 0;
    // Thirty-one ones give 2147483647, the largest int32_t, hence the length limit.
    bool ok = !code.empty() && code.size() <= 31;
    for (char c : code) {
        if (c != '0' && c != '1') ok = false;
        // The leftmost digit is the highest bit: "10" goes 1, then 2.
        value = value * 2 + (c == '1');
    }
    if (!ok) {
        Debugger::LogError("SetSoundSwitch: '" + code + "' is not a code of binary digits such as \"11\"");
        return;
    }
    // Reached only by a valid code; a rejected one leaves the previous switches in place.
    m_audioSwitchCode = value;
    if (!IsMusicOn()) StopBackSound();
}

void SoundManager::SwitchMusic(const std::string& currentMusic) {
    if (IsMusicOn()) {
        m_audioSwitchCode &= ~2;
        StopBackSound();
    } else {
        // The bit has to be set first, since PlayBackSound returns early while music is off.
        m_audioSwitchCode |= 2;
        PlayBackSound(currentMusic, "mp3", true);
    }
}

// Flips the lowest bit, so 3 becomes 2 and then 3 again. Effects already playing are left to
// finish.
void SoundManager::SwitchSoundClip() { m_audioSwitchCode ^= 1; }

// ---- registered sources

AudioSource* SoundManager::Registered(const std::string& name) {
    // May erase the entry it finds, so callers must not keep an iterator to that entry across this
    // call.
    auto it = m_audioSources.find(name);
    if (it == m_audioSources.end()) return nullptr;
    if (!it->second) {
        // Destroyed elsewhere: the name is free again.
        m_audioSources.erase(it);
        return nullptr;
    }
    return it->second.get();
}

void SoundManager::RegisteAudioSource(const std::string& name, AudioSource* audio) {
    if (Registered(name)) {
        Debugger::LogDebug(name + " has registed!");
        return;
    }
    if (IsNull(audio)) {
        Debugger::LogError("RegisteAudioSource: no audio source given for " + name);
        return;
    }
    m_audioSources[name] = Handle<AudioSource>(audio);
}

AudioSource* SoundManager::RegisteAudioSource(const std::string& name, const std::string& abName, const std::string& type,
                                              GameObject* gameObject, bool isPlay) {
    if (Registered(name)) return nullptr;
    if (IsNull(gameObject)) {
        Debugger::LogError("RegisteAudioSource: no scene object given for " + name);
        return nullptr;
    }
    auto* source = gameObject->AddComponent<AudioSource>();
    if (!isPlay) source->setPlayOnAwake(false);
    // The clip is fetched synchronously, so the source is returned with it set. If it cannot be
    // found, the source is still registered, with a null clip.
    source->setClip(GetAudioClip(abName, type));
    m_audioSources[name] = Handle<AudioSource>(source);
    return source;
}

AudioSource* SoundManager::FindAudioByName(const std::string& name) {
    AudioSource* s = Registered(name);
    if (!s) Debugger::LogDebug(name + " not find");
    return s;
}

void SoundManager::PlayAudioByName(const std::string& name) {
    if (AudioSource* s = FindAudioByName(name)) s->Play();
}

void SoundManager::StopAudioByName(const std::string& name) {
    if (AudioSource* s = FindAudioByName(name)) s->Stop();
}

void SoundManager::ResumeAudioByName(const std::string& name) {
    AudioSource* s = FindAudioByName(name);
    if (!s) return;
    // A paused source goes on where it stopped; any other starts from the beginning.
    if (s->isPaused()) s->UnPause();
    else s->Play();
    // Taken off the pause list so that a later ResumeAllAudio does not unpause it again.
    std::erase(m_pauseList, Handle<AudioSource>(s));
}

void SoundManager::RemoveAudioByName(const std::string& name) {
    AudioSource* s = FindAudioByName(name);
    if (!s) return;
    s->Stop();
    std::erase(m_pauseList, Handle<AudioSource>(s));
    m_audioSources.erase(name);
    // Comes last because the steps above still use the source.
    Object::Destroy(s);
}

void SoundManager::StopAllAudio() {
    // Reaches only sources registered by name; background music and one-shot effects are not
    // started from this map.
    for (auto& [name, s] : m_audioSources)
        if (s) s->Stop();
}

void SoundManager::PauseAllAudio() {
    for (auto& [name, s] : m_audioSources) {
        // Only sources playing now are listed, so ResumeAllAudio leaves alone those that were
        // already stopped.
        if (!s || !s->isPlaying()) continue;
        s->Pause();
        m_pauseList.push_back(s);
    }
}

void SoundManager::ResumeAllAudio() {
    for (auto& s : m_pauseList)
        if (s) s->UnPause();
    m_pauseList.clear();
}

void SoundManager::RemoveAllAudio() {
    for (auto& [name, s] : m_audioSources) {
        if (!s) continue;
        s->Stop();
        Object::Destroy(s.get());
    }
    // Cleared after the loop, because erasing entries inside it would invalidate the iteration.
    m_audioSources.clear();
    m_pauseList.clear();
}

}  // namespace bv::fw
