#pragma once
// Bloom on the camera of its object: what is brighter than threshold is cut out at a quarter of
// the picture's size, blurred down and up blurIterations times and added back times intensity.
// Apply is the same work for code that runs its own chain (a camera effect controller).
#include <memory>
#include <string_view>

#include "engine/render/ImageEffect.h"

namespace bv {

class Material;
class Texture2D;

class BloomPass : public ImageEffect {
public:
    BloomPass();
    std::string_view typeName() const override { return "BloomPass"; }

    float threshold = 0.25f;
    float intensity = 1.0f;
    float blurSize = 1.0f;
    int blurIterations = 2;
    // A material over a four-pass shader (threshold and shrink, blur down, blur up, composite
    // with _BloomTex and _BloomIntensity); "Hidden/Bloom" unless content gives its own.
    const std::shared_ptr<Material>& material() const { return m_Material; }
    void setMaterial(std::shared_ptr<Material> material);

    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

    // Sets _Spread, _ThresholdParams (1, -threshold, 0, 0), _BloomIntensity and _BloomTex on
    // material and draws source with bloom into destination (null: the camera's target).
    static void Apply(Texture2D& source, RenderTexture* destination, Material& material, float threshold,
                      float intensity, float blurSize, int blurIterations);

private:
    std::shared_ptr<Material> m_Material;
};

}  // namespace bv
