/*
 * Draws bloom as a chain of blits through one material: pass 0 cuts out the bright parts at
 * reduced size, passes 1 and 2 blur them down and up, and pass 3 composites the result with the
 * source. Each temporary texture is released once the next has been drawn from it, so at most two
 * are held at a time. OnRenderImage passes the component's own settings to the static Apply.
 */
#include "engine/postfx/BloomPass.h"

#include <algorithm>

#include "engine/content/Material.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace bv {

BloomPass::BloomPass() : m_Material(std::make_shared<Material>("Bloom", "Hidden/Bloom")) {}

void BloomPass::setMaterial(std::shared_ptr<Material> material) {
    // Null brings back the default material, so OnRenderImage can dereference m_Material without a
    // check.
    m_Material = material ? std::move(material) : std::make_shared<Material>("Bloom", "Hidden/Bloom");
}

void BloomPass::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    Apply(source, destination, *m_Material, threshold, intensity, blurSize, blurIterations);
}

void BloomPass::Apply(Texture2D& source, RenderTexture* destination, Material& material, float threshold,
                      float intensity, float blurSize, int blurIterations) {
    int w = std::max(1, source.width() / 4), h = std::max(1, source.height() / 4);
    material.SetFloat("_Spread", blurSize);
    material.SetVector("_ThresholdParams", {1.0f, -threshold, 0.0f, 0.0f});
    auto current = RenderTexture::GetTemporary(w, h, 0);
    Graphics::Blit(&source, current.get(), &material, 0);
    // At 1920x1080 with blurIterations 2 the sizes run 480x270, 240x135, 480x270; with 1 or less
    // passes 1 and 2 are skipped.
    const int steps = std::max(0, blurIterations - 1);
    // Down, then up by the same number of halvings, so the last texture is a quarter size again.
    for (int pass : {1, 2}) {
        for (int i = 0; i < steps; ++i) {
            if (pass == 1) {
                w = std::max(1, w / 2);
                h = std::max(1, h / 2);
            } else {
                w *= 2;
                h *= 2;
            }
            auto next = RenderTexture::GetTemporary(w, h, 0);
            material.SetFloat("_Spread", blurSize);
            Graphics::Blit(current.get(), next.get(), &material, pass);
            RenderTexture::ReleaseTemporary(current);
            current = next;
        }
    }
    material.SetFloat("_BloomIntensity", intensity);
    material.SetTextureObject("_BloomTex", current);
    Graphics::Blit(&source, destination, &material, 3);
    // The material outlives this call, so it lets go of the texture before that is released.
    material.SetTextureObject("_BloomTex", nullptr);
    RenderTexture::ReleaseTemporary(current);
}

}  // namespace bv
