#include "framework/effects/EffectLines.h"

namespace bv::fw {

// NOTE: the engine has no line renderer component yet; the line effects keep their points
// themselves meanwhile.
void EffectLines::SetPoints(Line*, const std::vector<Vector3>&) {}
void EffectLines::SetWidths(Line*, float, float) {}
int EffectLines::PointCount(const Line*) { return 0; }

}  // namespace bv::fw
