/*
 * Hands ImageShaderEffect the glow's asset path, name and values; the base class does the loading,
 * copying and timing.
 */
#pragma once
// Gives a UI image an outer glow through an instance of the shared "OuterGlow" material.
#include <string>

#include "engine/core/Math.h"
#include "framework/core/AppConst.h"
#include "framework/effects/graphics/ImageShaderEffect.h"

namespace bv::fw {

class ImageOuterGlowShader : public ImageShaderEffect {
public:
    static inline const std::string DefaultMaterialPath = AppConst::UIMaterialRoot + "/OuterGlow.mat";

    std::string_view typeName() const override { return "ImageOuterGlowShader"; }

    // Changing these fields alone shows nothing: they reach the material at the next update, such
    // as one requested by setActive.
    Color glowColor{0.21875f, 0.9296875f, 0.8828125f, 1};
    float factor = 2.5f;
    float range = 20;

    static std::shared_ptr<Material> _defaultMaterial;

protected:
    const std::string& materialPath() const override { return DefaultMaterialPath; }
    // Copies keep the loaded asset's name, and UpdateMaterial recognises them by comparing it with
    // this one.
    std::string_view materialName() const override { return "OuterGlow"; }
    std::shared_ptr<Material>& defaultMaterial() const override { return _defaultMaterial; }
    void WriteProperties(Material& material, const Image& image) const override;
};

}  // namespace bv::fw
