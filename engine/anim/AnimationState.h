#pragma once
// The playing state of one clip in an Animation: time, speed, weight, wrap mode.
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace bv {

class AnimationState {
public:
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float weight = 0;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;

    float length() const { return clip ? clip->length : 0.0f; }
    // time / length (0 for an empty clip).
    float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
    void setNormalizedTime(float t) { time = t * length(); }

private:
    friend class Animation;
    float m_FadeTarget = 1;
    float m_FadeSpeed = 0;
    bool m_JustStarted = false;
};

}  // namespace bv
