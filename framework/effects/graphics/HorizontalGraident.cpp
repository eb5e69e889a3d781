/*
 * Recolours a mesh from the horizontal extent of its own vertices, not of the rectangle, and
 * overwrites the old colours, alpha included.
 */
#include "framework/effects/graphics/HorizontalGraident.h"

#include <algorithm>
#include <vector>

#include "framework/effects/graphics/XGradient.h"

namespace bv::fw {

void HorizontalGraident::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    if (stream.empty()) return;
    float left = stream[0].position.x, right = left;
    for (const UIVertex& v : stream) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
    }
    float width = right - left;
    // From left 10 and width 20, x = 15 gives t = 0.25, so a default red channel becomes 191; zero
    // width takes leftColor.
    for (UIVertex& v : stream) v.color = Lerp32(leftColor, rightColor, width > 0 ? (v.position.x - left) / width : 0);
    vh.AddUIVertexTriangleStream(stream);
}

}  // namespace bv::fw
