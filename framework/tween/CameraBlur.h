#pragma once
// The full-screen blur filter: a blur pass on its camera whose radius (screen pixels) is one
// setting shared by every camera, read each time the picture is drawn. UITweenBlur animates the
// setting; a radius of 0 passes the picture unchanged.
#include "engine/postfx/BlurPass.h"

namespace bv::fw {

class CameraBlur : public BlurPass {
public:
    std::string_view typeName() const override { return "CameraBlur"; }
    static inline float blurRadius = 0;

    void OnRenderImage(RenderTexture& source, RenderTexture* destination) override {
        setRadius(blurRadius);
        BlurPass::OnRenderImage(source, destination);
    }
};

}  // namespace bv::fw
