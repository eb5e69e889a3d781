#pragma once
// Gives the cameras under its object one screen-sized render texture (32-bit depth and stencil)
// when it is created: each camera's CameraPostEffectRenderer draws the camera's picture into it on
// the way to the screen. Without a texture the cameras are left as they are.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"

namespace bv {
class Camera;
class RenderTexture;
}  // namespace bv

namespace bv::fw {

class CameraPostEffectController : public Behaviour {
public:
    std::string_view typeName() const override { return "CameraPostEffectController"; }

    std::shared_ptr<RenderTexture> mRenderTexture;
    std::vector<Handle<Camera>> mCameras;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bv::fw
