/*
 * Update adds up frame time, steps mCurFrame by one in the chosen direction and passes it to
 * SetSprite, the one place that touches the image. Stop and Rewind go back to frame 0 without
 * clearing mDelta. Start sets IsPlaying from AutoPlay, so a Play made before Start does not last.
 */
#include "framework/tween/UISpriteFrameAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace bv::fw {

void UISpriteFrameAnimation::Awake() {
    if (!ImageSource) ImageSource = GetComponent<Image>();
}

void UISpriteFrameAnimation::SetSprite(int index) {
    Image* image = ImageSource.get();
    if (image && index >= 0 && index < FrameCount()) image->setSprite(SpriteFrames[static_cast<size_t>(index)]);
    if (image && AdaptiveSize) image->SetNativeSize();
}

void UISpriteFrameAnimation::Stop() {
    mCurFrame = 0;
    if (!SpriteFrames.empty()) SetSprite(0);
    IsPlaying = false;
}

void UISpriteFrameAnimation::Rewind() {
    mCurFrame = 0;
    if (!SpriteFrames.empty()) SetSprite(0);
    IsPlaying = true;
}

void UISpriteFrameAnimation::Update() {
    if (!IsPlaying || SpriteFrames.empty()) return;
    mDelta += Engine::current()->time().deltaTime;
    // A rate of zero or less would divide by zero: such an animation holds its frame.
    if (!(FPS > 0) || !(mDelta > 1.0f / FPS)) return;
    mCurFrame += Foward ? 1 : -1;
    // The time left over is dropped: at FPS 5 a step taken at 0.27 seconds loses 0.07.
    mDelta = 0;
    if (mCurFrame >= FrameCount()) {
        if (Loop) {
            mCurFrame = 0;
            SetSprite(mCurFrame);
        } else {
            IsPlaying = false;  // the last shown frame stays
        }
    } else if (mCurFrame < 0) {
        // Stepping back from frame 0 of 4 gives -1, which wraps to 3.
        if (Loop) {
            mCurFrame = FrameCount() - 1;
            SetSprite(mCurFrame);
        } else {
            IsPlaying = false;
        }
    } else {
        SetSprite(mCurFrame);
    }
}

}  // namespace bv::fw
