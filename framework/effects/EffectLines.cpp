/*
 * Forwards points, widths and the point count to a LineRenderer, setting the count from the list's
 * size before handing over the points themselves.
 */
#include "framework/effects/EffectLines.h"

namespace bv::fw {

void EffectLines::SetPoints(LineRenderer* line, const std::vector<Vector3>& points) {
    line->setPositionCount(int(points.size()));
    line->SetPositions(points);
}

void EffectLines::SetWidths(LineRenderer* line, float startWidth, float endWidth) {
    line->setStartWidth(startWidth);
    line->setEndWidth(endWidth);
}

int EffectLines::PointCount(const LineRenderer* line) { return line->positionCount(); }

}  // namespace bv::fw
