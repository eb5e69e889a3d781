/*
 * Supplies the glow's shader values; ImageShaderEffect::UpdateMaterial calls WriteProperties on
 * every update while the effect is active, not just when a copy is made.
 */
#include "framework/effects/graphics/ImageOuterGlowShader.h"

namespace bv::fw {

std::shared_ptr<Material> ImageOuterGlowShader::_defaultMaterial;

void ImageOuterGlowShader::WriteProperties(Material& m, const Image& image) const {
    m.SetColor("_Color", {glowColor.r, glowColor.g, glowColor.b, glowColor.a});
    m.SetFloat("_Factor", factor);
    m.SetFloat("_SampleRange", range);
    m.SetVector("_Rect", SpriteRect(image));
}

}  // namespace bv::fw
