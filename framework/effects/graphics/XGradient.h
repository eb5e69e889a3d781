#pragma once
// Replaces the vertex colours of a UI graphic with a vertical gradient, bottomColor at its lowest
// vertex to topColor at its highest.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/BaseMeshEffect.h"

namespace bv::fw {

class XGradient : public BaseMeshEffect {
public:
    std::string_view typeName() const override { return "XGradient"; }
    void ModifyMesh(VertexHelper& vh) override;

    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};
};

// 8-bit colour interpolation: each channel a + (b - a) t, truncated.
Color32 Lerp32(Color32 a, Color32 b, float t);

}  // namespace bv::fw
