/*
 * Writes the outline's values when the base class updates the material, and turns the effect off
 * on disable.
 */
#include "framework/effects/graphics/ImageOutlineShader.h"

namespace bv::fw {

std::shared_ptr<Material> ImageOutlineShader::_defaultMaterial;

// Enabling again does not bring the outline back, because active stays false until it is set
// again.
void ImageOutlineShader::OnDisable() {
    active = false;
    RequestMaterialUpdate();
}

void ImageOutlineShader::WriteProperties(Material& m, const Image& image) const {
    m.SetColor("_LightColor", {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a});
    m.SetFloat("_ShineWidth", range);
    m.SetVector("_Rect", SpriteRect(image));
}

}  // namespace bv::fw
