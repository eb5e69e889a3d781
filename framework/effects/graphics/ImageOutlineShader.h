#pragma once
// Gives a UI image an outline through an instance of the shared "Outline" material.
#include <string>

#include "engine/core/Math.h"
#include "framework/core/AppConst.h"
#include "framework/effects/graphics/ImageShaderEffect.h"

namespace bv::fw {

class ImageOutlineShader : public ImageShaderEffect {
public:
    static inline const std::string DefaultMaterialPath = AppConst::UIMaterialRoot + "/Outline.mat";

    std::string_view typeName() const override { return "ImageOutlineShader"; }
    void OnDisable() override;

    Color outlineColor{0.21875f, 0.9296875f, 0.8828125f, 1};
    float range = 0.3f;

    // The cached default material (tests reset it between engines).
    static std::shared_ptr<Material> _defaultMaterial;

protected:
    const std::string& materialPath() const override { return DefaultMaterialPath; }
    std::string_view materialName() const override { return "Outline"; }
    std::shared_ptr<Material>& defaultMaterial() const override { return _defaultMaterial; }
    void WriteProperties(Material& material, const Image& image) const override;
};

}  // namespace bv::fw
