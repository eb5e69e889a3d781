#pragma once
// A post-processing step of the camera on the same object. While one is enabled, the camera draws
// into a temporary render texture instead of its target, and each enabled effect (in component
// order) turns the picture so far into the next: source is what was drawn, destination where the
// result goes (null: the camera's own target, i.e. its viewport on the screen or its
// targetTexture). An effect that writes nothing to destination leaves it undrawn.
#include <string_view>

#include "engine/core/Behaviour.h"

namespace bv {

class RenderTexture;

class ImageEffect : public Behaviour {
public:
    std::string_view typeName() const override { return "ImageEffect"; }
    virtual void OnRenderImage(RenderTexture& source, RenderTexture* destination) = 0;

protected:
    ImageEffect() = default;
};

}  // namespace bv
