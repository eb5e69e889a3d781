/*
 * Plays a character's clips through the shared PlayClip and ReportEnd helpers: a play request
 * records the clip and Update reports its end to the script callback.
 */
#include "framework/tween/CharacterPlayer.h"

#include "engine/core/GameObject.h"
#include "framework/tween/ClipPlayback.h"

namespace bv::fw {

using namespace clip_playback;

CharacterPlayer* CharacterPlayer::GetPlayer(GameObject* object) {
    if (!object) return nullptr;
    if (auto* p = object->GetComponent<CharacterPlayer>()) return p;
    return object->AddComponent<CharacterPlayer>();
}

void CharacterPlayer::Awake() {
    if (!m_Animation) m_Animation = GetComponent<Animation>();
}

void CharacterPlayer::Update() { ReportEnd(*this); }

void CharacterPlayer::Play(const std::string& name, int wrapMode) { PlayClip(*this, name, wrapMode); }

void CharacterPlayer::Stop() {
    if (Animation* a = m_Animation.get()) a->Stop();
}

// The old callback is released before it is replaced; isCalled is untouched.
void CharacterPlayer::SetOnComplete(LuaCallback callback) {
    onCompleted.Release();
    onCompleted = std::move(callback);
}

void CharacterPlayer::RemoveOnComplete() {
    onCompleted.Release();
    onCompleted = LuaCallback();
}

// PlayOnce stops whatever clip is running, and "hit" becomes the name reported at its end.
void CharacterPlayer::OnTriggerEnter(GameObject* other) {
    if (autoHitted && other) PlayOnce("hit");
}

}  // namespace bv::fw
