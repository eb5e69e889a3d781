/*
 * Starts, pauses and stops clips by name on an Animation component and tells a script when one
 * ends. PlayClip records the name in lastName and clears isCalled; Update then polls through
 * ReportEnd, which calls the script and sets isCalled again. SetSpeed, Pause and Continue act on
 * the state named by lastName.
 */
#include "framework/tween/AnimationPlayer.h"

#include "engine/core/GameObject.h"
#include "framework/core/Debugger.h"
#include "framework/tween/CharacterPlayer.h"
#include "framework/tween/ClipPlayback.h"

namespace bv::fw {

using namespace clip_playback;


// Returns a CharacterPlayer, not an AnimationPlayer, and adds one to the object when it has none.
CharacterPlayer* AnimationPlayer::GetPlayer(GameObject* object) { return CharacterPlayer::GetPlayer(object); }

void AnimationPlayer::Awake() {
    if (!m_Animation) m_Animation = GetComponent<Animation>();
}

void AnimationPlayer::Update() { ReportEnd(*this); }

// A request made while paused is dropped, not queued.
void AnimationPlayer::Play(const std::string& name, int wrapMode) {
    if (isPaused) return;
    PlayClip(*this, name, wrapMode);
}

void AnimationPlayer::PlayOnce(const std::string& name) {
    if (!HasAni(name)) {
        Debugger::LogError("Can not find ani: " + name);
        return;
    }
    Play(name, static_cast<int>(WrapMode::Once));
}

void AnimationPlayer::PlayLoop(const std::string& name) { Play(name, static_cast<int>(WrapMode::Loop)); }

// Lets the clip finish from its present position: the time is saved before Stop and written back
// before Play. It bypasses PlayClip, so lastName and isCalled stay as they were.
void AnimationPlayer::PlayOnceAndStop(const std::string& name) {
    Animation* a = m_Animation.get();
    AnimationState* s = a ? a->State(name) : nullptr;
    if (!s) return;
    float time = s->time;
    a->Stop();
    s->wrapMode = WrapMode::Once;
    s->time = time;
    a->Play(name);
}

float AnimationPlayer::GetAniLength(const std::string& name) const {
    Animation* a = m_Animation.get();
    auto clip = a ? a->GetClip(name) : nullptr;
    return clip ? clip->length : 0.0f;
}

bool AnimationPlayer::HasAni(const std::string& name) const {
    Animation* a = m_Animation.get();
    return a && a->GetClip(name) != nullptr;
}

// Ignored while paused, since a new speed would set the halted clip moving.
void AnimationPlayer::SetSpeed(float speed) {
    if (isPaused || lastName.empty()) return;
    if (Animation* a = m_Animation.get())
        if (AnimationState* s = a->State(lastName)) s->speed = speed;
}

// isCalled is left alone, so ReportEnd treats a stopped clip like one that ran out.
void AnimationPlayer::Stop() {
    if (Animation* a = m_Animation.get()) a->Stop();
}

void AnimationPlayer::Pause() {
    isPaused = true;
    if (Animation* a = m_Animation.get())
        if (AnimationState* s = a->State(lastName)) s->speed = 0;
}

void AnimationPlayer::Continue() {
    isPaused = false;
    if (Animation* a = m_Animation.get())
        if (AnimationState* s = a->State(lastName)) s->speed = 1;
}

void AnimationPlayer::SetOnComplete(LuaCallback callback) {
    onCompleted.Release();
    onCompleted = std::move(callback);
}

void AnimationPlayer::RemoveOnComplete() {
    onCompleted.Release();
    onCompleted = LuaCallback();
}

}  // namespace bv::fw
