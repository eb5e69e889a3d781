#include "framework/effects/CameraPostEffectRenderer.h"

#include "engine/content/Material.h"
#include "engine/core/GameObject.h"
#include "engine/postfx/BloomPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace bv::fw {

void CameraPostEffectRenderer::Awake() { mCamera = GetComponent<Camera>(); }

void CameraPostEffectRenderer::ApplyBloom(Texture2D& source, RenderTexture* destination) {
    if (!fastBloomMaterial) fastBloomMaterial = std::make_shared<Material>("FastBloom", "Hidden/Bloom");
    BloomPass::Apply(source, destination, *fastBloomMaterial, threshold, intensity, blurSize, blurIterations);
}

void CameraPostEffectRenderer::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    // NOTE: without the chain's texture (or a camera) the picture goes through as it is; an image
    // effect that drew nothing would leave the camera's part of the screen empty.
    if (!mRenderTexture || !mCamera) {
        Graphics::Blit(&source, destination);
        return;
    }
    Graphics::Blit(&source, mRenderTexture.get());
    if (applyBloom) ApplyBloom(*mRenderTexture, destination);
    else Graphics::Blit(mRenderTexture.get(), destination);
}

}  // namespace bv::fw
