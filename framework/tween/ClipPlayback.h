#pragma once
// What AnimationPlayer and CharacterPlayer share: playing a clip by name with a wrap mode, and
// the end-of-clip report.
#include <string>

#include "engine/anim/Animation.h"

namespace bv::fw::clip_playback {

// End of a clip: reported once, and only while a callback is set (so one set later still hears it).
template <class P>
inline void ReportEnd(P& p) {
    Animation* a = p.m_Animation.get();
    if (!a || a->isPlaying() || p.isCalled || !(p.onCompleted.IsValid() || p.onCompleted.super.isValid())) return;
    p.isCalled = true;
    LuaCallback call = p.onCompleted;
    call.Call(p.lastName);
}

template <class P>
inline void PlayClip(P& p, const std::string& name, int wrapMode) {
    Animation* a = p.m_Animation.get();
    if (!a) return;
    a->Stop();
    p.lastName = name;
    if (AnimationState* s = a->State(name)) s->wrapMode = IsWrapMode(wrapMode) ? static_cast<WrapMode>(wrapMode) : WrapMode::Default;
    a->Play(name);
    p.isCalled = false;
}


}  // namespace bv::fw::clip_playback
