#pragma once
// The last step of a camera's picture under a CameraPostEffectController: the picture goes into
// the controller's texture and from there to the screen, through a bloom pass when applyBloom is
// set. Runs as the camera's image effect, so the camera draws into a texture only while it is on.
#include <memory>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/render/ImageEffect.h"

namespace bv {
class Camera;
class Material;
class Texture2D;
}  // namespace bv

namespace bv::fw {

class CameraPostEffectRenderer : public ImageEffect {
public:
    std::string_view typeName() const override { return "CameraPostEffectRenderer"; }

    std::shared_ptr<Material> fastBloomMaterial;  // four passes; the engine's "Hidden/Bloom" when none
    float threshold = 0.25f;
    float intensity = 1;
    float blurSize = 1;
    int blurIterations = 2;
    bool applyBloom = false;
    std::shared_ptr<RenderTexture> mRenderTexture;
    Handle<Camera> mCamera;

    void SetRenderTexture(std::shared_ptr<RenderTexture> renderTexture) { mRenderTexture = std::move(renderTexture); }
    // Draws source with bloom into destination (null: the camera's target, the screen).
    void ApplyBloom(Texture2D& source, RenderTexture* destination = nullptr);

    void Awake() override;
    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;
};

}  // namespace bv::fw
