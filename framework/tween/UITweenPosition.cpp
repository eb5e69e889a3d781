/*
 * Update writes the tweened value to the rectangle once the delay has passed, and OnComplete
 * writes the final one.
 */
#include "framework/tween/UITweenPosition.h"

#include "engine/core/Engine.h"

namespace bv::fw {

void UITweenPosition::Awake() {
    if (!m_Transform.get(this)) m_Transform.set(dynamic_cast<RectTransform*>(transform()));
}

void UITweenPosition::InitTween() {
    TweenPosition::InitTween();
    pass = 0;
}

void UITweenPosition::Update() {
    if (IsActiveAndPlaying() && pass >= delay) {
        if (RectTransform* t = m_Transform.get(this)) t->setAnchoredPosition3D(curPos);
    }
    // Added after the test: with delay 0.5 and 0.2-second frames, the fourth Update is the first
    // to write.
    pass += Engine::current()->time().deltaTime;
}

void UITweenPosition::OnComplete() {
    if (loopType == 0) curPos = to;
    if (RectTransform* t = m_Transform.get(this)) t->setAnchoredPosition3D(curPos);
    TweenLuaCallback call = onComplete;
    call.Call();
}

}  // namespace bv::fw
