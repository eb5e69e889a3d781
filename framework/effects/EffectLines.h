#pragma once
// What the line effects ask of the engine's line renderer: its points and widths.
#include <vector>

#include "engine/core/Math.h"
#include "engine/particles/LineRenderer.h"

namespace bv::fw {

class EffectLines {
public:
    using Line = LineRenderer;

    static void SetPoints(Line* line, const std::vector<Vector3>& points);
    static void SetWidths(Line* line, float startWidth, float endWidth);
    static int PointCount(const Line* line);
};

}  // namespace bv::fw
