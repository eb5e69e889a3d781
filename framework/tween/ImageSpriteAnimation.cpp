/*
 * Advances a UI image through a list of sprites by elapsed time. Play sets the running flag and
 * the start delay, Update counts the delay down and then picks the frame, and Stop goes back to
 * frame 0.
 */
#include "framework/tween/ImageSpriteAnimation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace bv::fw {

std::shared_ptr<Sprite> ImageSpriteAnimation::sprite() const {
    Image* i = _image.get();
    return i ? i->sprite() : nullptr;
}

void ImageSpriteAnimation::setSprite(std::shared_ptr<Sprite> s) {
    if (Image* i = _image.get()) i->setSprite(std::move(s));
}

void ImageSpriteAnimation::Awake() {
    if (!_image) _image = GetComponent<Image>();
}

void ImageSpriteAnimation::OnEnable() {
    if (AutoPlay) Play();
    else _isPlaying = false;
}

void ImageSpriteAnimation::Start() {
    if (AutoPlay) Play();
    else _isPlaying = false;
}

// OnEnable and Start may both call this; the second call returns at once.
void ImageSpriteAnimation::Play() {
    if (_isPlaying) return;
    _isPlaying = true;
    if (Delay > 0) _delayLeft = Delay;
}

void ImageSpriteAnimation::show(int index) {
    if (index >= 0 && index < FrameCount()) setSprite(SpriteFrames[static_cast<size_t>(index)]);
}

void ImageSpriteAnimation::Stop() {
    _isPlaying = false;
    _currentFrame = 0;
    if (!SpriteFrames.empty()) show(0);
}

void ImageSpriteAnimation::Restart() {
    // Stop has to come first, because Play does nothing while playing.
    Stop();
    Play();
}

void ImageSpriteAnimation::AddSpriteFrame(std::shared_ptr<Sprite> s) {
    SpriteFrames.push_back(std::move(s));
    if (_isPlaying) {
        Stop();
        if (AutoPlay) Play();
    }
}

void ImageSpriteAnimation::ClearSpriteFrames() {
    // Stopping before the clear leaves the first frame on the image.
    Stop();
    SpriteFrames.clear();
}

void ImageSpriteAnimation::Update() {
    if (!_isPlaying || SpriteFrames.empty()) return;
    float dt = Engine::current()->time().deltaTime;
    if (_delayLeft > 0) {
        _delayLeft -= dt;
        if (_delayLeft > 0) return;
    }
    _delta += dt;
    // Four frames over a Duration of 1 give 0.25 s each; one update advances by at most one frame.
    if (_delta >= Duration / static_cast<float>(FrameCount())) {
        _currentFrame += 1;
        _delta = 0;
    }
    if (_currentFrame >= FrameCount()) {
        if (!Loop) {
            Stop();
            return;
        }
        // A begin index past the list would never show a frame: start over at 0.
        _currentFrame = LoopBeginIndex >= 0 && LoopBeginIndex < FrameCount() ? LoopBeginIndex : 0;
    }
    show(_currentFrame);
}

}  // namespace bv::fw
