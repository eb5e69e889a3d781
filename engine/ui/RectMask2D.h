#pragma once
// Clips the children of its object to the object's rectangle, without stencil: the renderer cuts
// every fragment outside the rectangle (nested rect masks intersect). Cheap, but rectangular and
// aligned to the canvas.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class RectMask2D : public Behaviour {
public:
    RectMask2D() = default;
    std::string_view typeName() const override { return "RectMask2D"; }
    uint32_t typeBits() const override { return ui_bits::kRectMask2D; }

    // Left, bottom, right, top insets of the clip rectangle, in canvas units.
    Vector4 padding() const { return m_Padding; }
    void setPadding(Vector4 p) { m_Padding = p; }

private:
    Vector4 m_Padding;
};

}  // namespace bv
