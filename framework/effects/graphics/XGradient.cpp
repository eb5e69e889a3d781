/*
 * Colours a mesh by height within its own vertices and defines Lerp32, which the other gradient
 * effects share.
 */
#include "framework/effects/graphics/XGradient.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

Color32 Lerp32(Color32 a, Color32 b, float t) {
    // Clamping keeps each channel between its two end values, so the cast to 8 bits cannot
    // overflow; 0 to 255 at 0.5 gives 127.
    t = Clamp01(t);
    auto ch = [t](uint8_t x, uint8_t y) { return uint8_t(float(x) + (float(y) - float(x)) * t); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

void XGradient::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    // An empty mesh is logged and left as it is; it has no first vertex to start the range below.
    if (stream.empty()) {
        Debugger::LogError("XGradient vertexList error: gameObject=" + gameObject()->name());
        return;
    }
    float lowest = stream[0].position.y, highest = lowest;
    for (const UIVertex& v : stream) {
        lowest = std::min(lowest, v.position.y);
        highest = std::max(highest, v.position.y);
    }
    // A flat mesh has no height to spread over: it takes the bottom colour instead of dividing by 0.
    float height = highest - lowest;
    for (UIVertex& v : stream) v.color = Lerp32(bottomColor, topColor, height > 0 ? (v.position.y - lowest) / height : 0);
    vh.AddUIVertexTriangleStream(stream);
}

}  // namespace bv::fw
