/*
 * Blurs a picture by alternating a horizontal and a vertical blit through one material, with
 * _BlurDirection telling the shader which way to step in texture coordinates. The last vertical
 * blit goes straight to the destination, so no extra copy is needed.
 */
#include "engine/postfx/BlurPass.h"

#include "engine/content/Material.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace bv {

BlurPass::BlurPass() : m_Material(std::make_shared<Material>("Blur", "Hidden/Blur")) {}

void BlurPass::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    if (m_Radius <= 0) {
        Graphics::Blit(&source, destination);
        return;
    }
    const int w = source.width(), h = source.height();
    // Nine taps reach four steps either way, so a step of radius / 4 spans the radius.
    const float step = m_Radius / 4.0f;
    auto across = RenderTexture::GetTemporary(w, h, 0);
    std::shared_ptr<RenderTexture> between;
    Texture2D* from = &source;
    // Two iterations run source, across, between, across, destination, so no blit reads the
    // texture it writes. A single iteration never needs between.
    for (int i = 0; i < m_Iterations; ++i) {
        bool last = i + 1 == m_Iterations;
        // The step is in pixels and the shader gets a fraction of the width: radius 8 at width
        // 1920 gives 2 / 1920.
        m_Material->SetVector("_BlurDirection", {step / float(w), 0, 0, 0});
        Graphics::Blit(from, across.get(), m_Material.get());
        if (!last && !between) between = RenderTexture::GetTemporary(w, h, 0);
        m_Material->SetVector("_BlurDirection", {0, step / float(h), 0, 0});
        Graphics::Blit(across.get(), last ? destination : between.get(), m_Material.get());
        from = between.get();
    }
    RenderTexture::ReleaseTemporary(across);
    if (between) RenderTexture::ReleaseTemporary(between);
}

}  // namespace bv
