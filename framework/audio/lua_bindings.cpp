// Exports of the audio subsystem: the engine's clips, sources and listener, and SoundManager's
// script operations. Pack sounds come from scripts as tables with the fields of an effect pack's
// sound ({AudioName = "hit", AudioType = "wav", DelayTime = 0.1, MaxNum = 2}), checked before
// anything is queued.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaClass.h"
#include "framework/audio/SoundManager.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

namespace {

// Field of the table at idx: nil keeps the default; a wrong type is a Lua error naming it.
void readField(lua_State* L, int idx, const char* key, const std::string& where, std::string& out) {
    // Each path, the throwing one included, pops the value pushed here, so the caller's stack
    // height is the same on return and on error.
    lua_getfield(L, idx, key);
    if (!lua_isnil(L, -1)) {
        // The exact type is compared because lua_isstring also accepts numbers: AudioName = 5 is
        // an error here, not the name "5".
        if (lua_type(L, -1) != LUA_TSTRING) {
            lua_pop(L, 1);
            throw LuaScriptError(where + "." + key + " must be a string");
        }
        // The copy has to come before the pop, since Lua guarantees the returned pointer only
        // while the string is still referenced from the stack.
        out = lua_tostring(L, -1);
    }
    lua_pop(L, 1);
}

// Same contract as readField, for numbers: nil leaves out untouched and the stack stays balanced.
// The Lua number is cast straight to N, so limits are up to the caller, as attrOf shows with
// MaxNum.
template <class N>
void readNumber(lua_State* L, int idx, const char* key, const std::string& where, N& out) {
    lua_getfield(L, idx, key);
    if (!lua_isnil(L, -1)) {
        // lua_isnumber would let a numeric string through; comparing the type makes MaxNum = "2"
        // an error.
        if (lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 1);
            throw LuaScriptError(where + "." + key + " must be a number");
        }
        out = static_cast<N>(lua_tonumber(L, -1));
    }
    lua_pop(L, 1);
}

// Reads one sound over the defaults of a fresh AudioAttr. The where text is the path that prefixes
// each error, so a bad field in the second entry of a list reads "audioAttrs[2].MaxNum must be a
// number".
SoundManager::AudioAttr attrOf(lua_State* L, int idx, const std::string& where) {
    if (!lua_istable(L, idx)) throw LuaScriptError(where + " must be a table of a pack sound's fields");
    SoundManager::AudioAttr a;
    readField(L, idx, "AudioName", where, a.AudioName);
    readField(L, idx, "AudioType", where, a.AudioType);
    readField(L, idx, "AudioPath", where, a.AudioPath);
    readNumber(L, idx, "DelayTime", where, a.DelayTime);
    // MaxNum goes through a double so that its range can be tested before the conversion, because
    // casting a double that does not fit in int32_t is undefined behaviour. 2.7 is cut to 2, while
    // 3000000000 is rejected.
    double maxNum = a.MaxNum;
    readNumber(L, idx, "MaxNum", where, maxNum);
    // The condition is written as a negated "in range" test so that NaN is caught too: both
    // comparisons are false for it, and the negation throws.
    if (!(maxNum >= INT32_MIN && maxNum <= INT32_MAX)) throw LuaScriptError(where + ".MaxNum is out of range");
    a.MaxNum = static_cast<int32_t>(maxNum);
    readNumber(L, idx, "Volume", where, a.Volume);
    // The name is the one field that must not end up empty, so AudioName = "" is refused just like
    // a table without it.
    if (a.AudioName.empty()) throw LuaScriptError(where + ".AudioName is missing");
    return a;
}

// Converts the whole list before returning, so when the third entry is bad the error leaves here
// before the caller has passed the first two to the manager.
std::vector<SoundManager::AudioAttr> attrListOf(const LuaRef& list, const std::string& where) {
    lua_State* L = list.state();
    // Both tests run before the push, so this error has no stack to restore.
    if (!L || !list.isTable()) throw LuaScriptError(where + " must be a list of pack sounds");
    list.push(L);
    // An absolute index is taken because the elements pushed in the loop would shift a relative
    // one.
    int t = lua_gettop(L);
    std::vector<SoundManager::AudioAttr> out;
    try {
        // Lua lists start at 1, and the same index goes into the error path, so it matches what
        // the script author counts. An empty list gives an empty vector; a nil within the counted
        // length reaches attrOf as a non-table and throws.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, t)); ++i) {
            lua_rawgeti(L, t, i);
            out.push_back(attrOf(L, lua_gettop(L), where + "[" + std::to_string(i) + "]"));
            lua_pop(L, 1);
        }
    } catch (...) {
        // When attrOf throws, the element is still on the stack above the list. Going back to t -
        // 1, the height before the push, drops both whatever was left.
        lua_settop(L, t - 1);
        throw;
    }
    lua_settop(L, t - 1);
    return out;
}

// Reads both fields and clears the stack first, and only then judges them, so that an error from
// either one leaves nothing behind. A nil audioSourceObj is accepted and becomes a null handle.
SoundManager::PackAudioInfo packOf(const LuaRef& pack) {
    lua_State* L = pack.state();
    if (!L || !pack.isTable()) throw LuaScriptError("RegisterPackAudio takes {audioSourceObj = GameObject, audioAttrs = {...}}");
    pack.push(L);
    lua_getfield(L, -1, "audioSourceObj");
    // The type is tested before the conversion, so a value of another type becomes a null pointer
    // here. isNil then tells an absent object, which is allowed, from a wrong one, which is not;
    // it must be read before the pop.
    GameObject* obj = LuaStack<GameObject*>::is(L, -1) ? LuaStack<GameObject*>::get(L, -1) : nullptr;
    bool isNil = lua_isnil(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, -1, "audioAttrs");
    // Pop moves the field into a reference of its own, which leaves just the pack table for the
    // next pop to remove. A missing audioAttrs is caught later, by the table test in attrListOf.
    LuaRef attrs = LuaRef::Pop(L);
    lua_pop(L, 1);
    if (!obj && !isNil) throw LuaScriptError("RegisterPackAudio: audioSourceObj must be a GameObject");
    return {Handle<GameObject>(obj), attrListOf(attrs, "audioAttrs")};
}

// (clip, key) handed to a script function, on its table when one is given.
SoundManager::ClipCallback clipCallback(std::optional<LuaRef> self, std::optional<LuaRef> func) {
    // A function is let through as self because the next step may turn it into the callback.
    if (self && !self->isTable() && !self->isFunction()) throw LuaScriptError("the callback's self must be a table or nil");
    // Handles calls that leave self out: in LoadAudioSource("hit", "wav", fn) the function lands
    // in the self slot, so it is moved over and self is cleared.
    if (self && self->isFunction() && !func) {
        func = self;
        self.reset();
    }
    if (!func || !func->isFunction()) throw LuaScriptError("LoadAudioSource needs a function to call with the clip");
    // Without a self, an empty reference stands in for it.
    LuaCallback cb(self.value_or(LuaRef{}), *func);
    // Meant for a single delivery: the script references are released right after the call. The
    // clip parameter keeps its share of the clip while the script function runs with the raw
    // pointer, which is null when there is no clip.
    return [cb](std::shared_ptr<AudioClip> clip, const std::string& key) mutable {
        cb.Call(clip.get(), key);
        cb.Release();
    };
}

// Properties given only a getter, such as the clip's length, offer scripts no setter.
void addEngineAudio(LuaBindingSet& set) {
    set.addClass<AudioClip>("AudioClip")
        .base<Object>()
        .property<&AudioClip::length>("length")
        .property<&AudioClip::channels>("channels")
        .property<&AudioClip::frequency>("frequency")
        .property<&AudioClip::samples>("samples");
    // The cast on setClip selects its AudioClip* overload, since an overloaded name alone cannot
    // be a template argument. PlayOneShot is wrapped so that a missing volumeScale means 1.
    set.addClass<AudioSource>("AudioSource")
        .base<Behaviour>()
        .doc("Plays a clip on a scene object; one-shots play beside it.")
        .property<&AudioSource::clip, static_cast<void (AudioSource::*)(AudioClip*)>(&AudioSource::setClip)>("clip")
        .method<&AudioSource::Play>("Play")
        .method<&AudioSource::Stop>("Stop")
        .method<&AudioSource::Pause>("Pause")
        .method<&AudioSource::UnPause>("UnPause")
        .method<[](AudioSource& s, AudioClip* clip, std::optional<float> scale) { s.PlayOneShot(clip, scale.value_or(1.0f)); }>(
            "PlayOneShot", {"clip", "volumeScale"})
        .property<&AudioSource::isPlaying>("isPlaying")
        .property<&AudioSource::time, &AudioSource::setTime>("time")
        .property<&AudioSource::loop, &AudioSource::setLoop>("loop")
        .property<&AudioSource::volume, &AudioSource::setVolume>("volume")
        .property<&AudioSource::pitch, &AudioSource::setPitch>("pitch")
        .property<&AudioSource::mute, &AudioSource::setMute>("mute")
        .property<&AudioSource::priority, &AudioSource::setPriority>("priority")
        .property<&AudioSource::spatialBlend, &AudioSource::setSpatialBlend>("spatialBlend")
        .property<&AudioSource::minDistance, &AudioSource::setMinDistance>("minDistance")
        .property<&AudioSource::maxDistance, &AudioSource::setMaxDistance>("maxDistance")
        .property<&AudioSource::playOnAwake, &AudioSource::setPlayOnAwake>("playOnAwake");
    set.addClass<AudioListener>("AudioListener").base<Behaviour>();
}

// C++ default arguments are lost when a member pointer is bound, so the wrappers restate them
// ("mp3", looping on, play at once) and must change together with the header. The PlaySoundClip
// exports share one name and differ in what follows abName: a type, a delay or a point. Switch
// code and music key are exported as getters; scripts change them through the methods.
void addSoundManager(LuaBindingSet& set) {
    set.addClass<SoundManager>("SoundManager")
        .base<Manager>()
        .doc("Music, one-shot effects, pack sounds and named sources (App.SoundManager).")
        .method<[](SoundManager& m, const std::string& name, std::optional<std::string> type) {
            m.PlaySoundClip(name, type.value_or("mp3"));
        }>("PlaySoundClip", {"abName", "type"})
        .method<[](SoundManager& m, const std::string& name, float delay, std::optional<std::string> type) {
            m.PlaySoundClip(name, delay, type.value_or("mp3"));
        }>("PlaySoundClip", {"abName", "delayTime", "type"})
        .method<[](SoundManager& m, const std::string& name, Vector3 point, std::optional<std::string> type) {
            m.PlaySoundClip(name, point, type.value_or("mp3"));
        }>("PlaySoundClip", {"abName", "point", "type"})
        .method<[](SoundManager& m, const std::string& name, std::optional<std::string> type, std::optional<bool> loop) {
            m.PlayBackSound(name, type.value_or("mp3"), loop.value_or(true));
        }>("PlayBackSound", {"abName", "type", "isLoop"})
        .method<&SoundManager::StopBackSound>("StopBackSound")
        .method<&SoundManager::SetSoundSwitch>("SetSoundSwitch", {"code"})
        .memberDoc("code: binary digits, \"11\" music and effects, \"10\" music only, \"01\" effects only, \"00\" none.")
        .method<&SoundManager::SwitchMusic>("SwitchMusic", {"currentMusic"})
        .method<&SoundManager::SwitchSoundClip>("SwitchSoundClip")
        .method<[](SoundManager& m, const LuaRef& list) { m.RegisterAudioAttrList(attrListOf(list, "audioAttrs")); }>(
            "RegisterAudioAttrList", {"audioAttrs"})
        .memberDoc("audioAttrs: a list of {AudioName, AudioType = \"mp3\", DelayTime = 0, MaxNum = 999}.")
        .method<[](SoundManager& m, const LuaRef& pack) { m.RegisterPackAudio(packOf(pack)); }>("RegisterPackAudio", {"packAudio"})
        .memberDoc("packAudio: {audioSourceObj = GameObject, audioAttrs = {...}}.")
        .method<[](SoundManager& m, const std::string& name, AudioSource* audio) { m.RegisteAudioSource(name, audio); }>(
            "RegisteAudioSource", {"name", "audio"})
        .method<[](SoundManager& m, const std::string& name, const std::string& abName, const std::string& type, GameObject* obj,
                   std::optional<bool> isPlay) { return m.RegisteAudioSource(name, abName, type, obj, isPlay.value_or(true)); }>(
            "RegisteAudioSource", {"name", "abName", "type", "gameObject", "isPlay"})
        .method<&SoundManager::FindAudioByName>("FindAudioByName", {"name"})
        .method<&SoundManager::PlayAudioByName>("PlayAudioByName", {"name"})
        .method<&SoundManager::StopAudioByName>("StopAudioByName", {"name"})
        .method<&SoundManager::ResumeAudioByName>("ResumeAudioByName", {"name"})
        .method<&SoundManager::RemoveAudioByName>("RemoveAudioByName", {"name"})
        .method<&SoundManager::StopAllAudio>("StopAllAudio")
        .method<&SoundManager::PauseAllAudio>("PauseAllAudio")
        .method<&SoundManager::ResumeAllAudio>("ResumeAllAudio")
        .method<&SoundManager::RemoveAllAudio>("RemoveAllAudio")
        .method<[](SoundManager& m, const std::string& name, const std::string& type) { return m.GetAudioClip(name, type).get(); }>(
            "GetAudioClip", {"abName", "type"})
        .method<[](SoundManager& m, const std::string& name, const std::string& type, std::optional<LuaRef> self,
                   std::optional<LuaRef> func) { m.LoadAudioSource(name, type, clipCallback(self, func)); }>(
            "LoadAudioSource", {"abName", "type", "self", "func"})
        .memberDoc("func(clip, key) is called once the clip arrived (clip nil when it is missing).")
        .method<[](SoundManager& m, const std::string& key, const LuaRef& func) {
            m.LoadAudioSource(key, clipCallback(std::nullopt, func));
        }>("LoadAudioSource", {"key", "func"})
        .method<&SoundManager::ReleaseAudio>("ReleaseAudio")
        .property<&SoundManager::AudioSwitchCode>("AudioSwitchCode")
        .property<&SoundManager::BackSoundKey>("BackSoundKey");
}

}  // namespace

// Built on the first call and shared from then on; C++ runs the initialiser of a local static
// once, even when threads race to it, and the returned reference stays valid until program exit.
const LuaBindingSet& AudioLuaBindings() {
    static const LuaBindingSet set = [] {
        // Behaviour comes from the engine types' set, which AllLuaBindings builds before this one.
        CoreLuaBindings();
        LuaBindingSet s;
        addEngineAudio(s);
        addSoundManager(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
