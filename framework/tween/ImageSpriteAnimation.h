#pragma once
// Flips a UI image through its sprite frames, the whole list over Duration, after a start Delay;
// with Loop it repeats from LoopBeginIndex, without it returns to frame 0 and stops.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace bv::fw {

class ImageSpriteAnimation : public Behaviour {
public:
    ImageSpriteAnimation() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "ImageSpriteAnimation"; }

    Handle<Image> _image;
    bool _isPlaying = false;
    int32_t _currentFrame = 0;
    float _delta = 0;
    float _delayLeft = 0;
    std::vector<std::shared_ptr<Sprite>> SpriteFrames;
    float Duration = 1;
    bool AutoPlay = true;
    bool Loop = true;
    int32_t LoopBeginIndex = 0;
    float Delay = 0;

    int FrameCount() const { return static_cast<int>(SpriteFrames.size()); }
    bool IsPlaying() const { return _isPlaying; }
    std::shared_ptr<Sprite> sprite() const;
    void setSprite(std::shared_ptr<Sprite> s);

    void AddSpriteFrame(std::shared_ptr<Sprite> s);
    void ClearSpriteFrames();
    void Play();
    void Pause() { _isPlaying = false; }
    void Stop();
    void Restart();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override { Stop(); }
    void Update() override;

private:
    void show(int index);
};

}  // namespace bv::fw
