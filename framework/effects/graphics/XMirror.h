#pragma once
// Mirrors half of a simple image into a symmetric whole: the picture is squeezed into the lower
// left part of the rectangle and copied mirrored across its centre (left-right, bottom-top, or
// into all four quarters).
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/BaseMeshEffect.h"

namespace bv {
class RectTransform;
}

namespace bv::fw {

enum class MirrorDir { Horizontal = 0, Vertical = 1, Quater = 2 };

class XMirror : public BaseMeshEffect {
public:
    static constexpr int AxisX = 0;
    static constexpr int AxisY = 1;

    std::string_view typeName() const override { return "XMirror"; }
    void ModifyMesh(VertexHelper& vh) override;
    // Sizes the rectangle to the sprite, doubled along the mirrored axes.
    void SetNativeSize();

    MirrorDir _direction = MirrorDir::Horizontal;

private:
    RectTransform* rectTrans();
    Handle<RectTransform> _rectTrans;
};

}  // namespace bv::fw
