#pragma once
// Replaces the vertex colours of a UI graphic with a horizontal gradient, leftColor at its
// leftmost vertex to rightColor at its rightmost. (The class name is the one templates use.)
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/BaseMeshEffect.h"

namespace bv::fw {

class HorizontalGraident : public BaseMeshEffect {
public:
    std::string_view typeName() const override { return "HorizontalGraident"; }
    void ModifyMesh(VertexHelper& vh) override;

    Color32 leftColor{255, 255, 255, 255};
    Color32 rightColor{0, 0, 0, 255};
};

}  // namespace bv::fw
