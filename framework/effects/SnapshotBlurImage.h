#pragma once
// A UI image that draws one frame with its own (blurring) material, then shows a still of the
// screen taken at the end of that frame, plainly: a frozen, blurred backdrop for pop-ups that
// costs nothing after the first frame. Switching it off and on takes a new still.
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/task/Task.h"

namespace bv {
class Image;
class Texture2D;
}  // namespace bv

namespace bv::fw {

class SnapshotBlurImage : public Behaviour {
public:
    SnapshotBlurImage() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "SnapshotBlurImage"; }

    Handle<Image> _image;
    bool _copy = false;
    std::shared_ptr<Object> _material;
    Rect _screenRect{};
    std::shared_ptr<Texture2D> _screenTexture;  // RGBA, 8 bits a channel, no mipmaps
    bool _inited = false;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    void InitOnce();
    Task Capture();
};

}  // namespace bv::fw
