#pragma once
// An invisible hit area: a graphic that draws nothing but takes pointer hits over its rectangle.
#include <string_view>

#include "engine/ui/Graphic.h"

namespace bv::fw {

class Touchable : public Graphic {
public:
    Touchable() = default;
    std::string_view typeName() const override { return "Touchable"; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }
};

}  // namespace bv::fw
