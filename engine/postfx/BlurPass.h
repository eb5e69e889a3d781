#pragma once
// A Gaussian blur of the camera picture on its object, radius in screen pixels (0: the picture
// passes unchanged). Each iteration is a horizontal and a vertical pass.
#include <memory>
#include <string_view>

#include "engine/render/ImageEffect.h"

namespace bv {

class Material;

class BlurPass : public ImageEffect {
public:
    BlurPass();
    std::string_view typeName() const override { return "BlurPass"; }

    float radius() const { return m_Radius; }
    // Negative radii are taken as 0.
    void setRadius(float pixels) { m_Radius = pixels > 0 ? pixels : 0; }
    int iterations() const { return m_Iterations; }
    void setIterations(int n) { m_Iterations = n < 1 ? 1 : n; }

    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

private:
    float m_Radius = 0;
    int m_Iterations = 1;
    std::shared_ptr<Material> m_Material;
};

}  // namespace bv
