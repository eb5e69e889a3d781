#pragma once
// Clips the children of its object to the shape of the object's graphic (by stencil), drawing
// the graphic itself only when showMaskGraphic is on. Pixels where the graphic is transparent do
// not let children through.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class Graphic;

class Mask : public Behaviour {
public:
    Mask() = default;
    std::string_view typeName() const override { return "Mask"; }
    uint32_t typeBits() const override { return ui_bits::kMask; }

    bool showMaskGraphic() const { return m_ShowMaskGraphic; }
    void setShowMaskGraphic(bool v) { m_ShowMaskGraphic = v; }
    // The graphic on the same object; a mask without one clips nothing.
    Graphic* graphic() const;
    bool MaskEnabled() const;

private:
    bool m_ShowMaskGraphic = true;
};

}  // namespace bv
