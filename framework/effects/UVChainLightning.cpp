/*
 * Redraw fills _linePosList by one of two collectors and passes it to the line renderer. Both
 * collectors leave out the end point, so Redraw has to add it after them.
 */
#include "framework/effects/UVChainLightning.h"

#include "engine/core/EngineTypes.h"
#include "framework/effects/EffectRandom.h"

namespace bv::fw {

namespace {

// Segments split this deep make 2^20 points; a detail of 0 (or below) would never stop.
constexpr int kMaxDepth = 20;

// Adds only the start of each final segment, so shared midpoints are not doubled. Displace 15 with
// detail 1 halves to 0.9375 after four splits: 16 points, and 17 with the end.
void Collect(std::vector<Vector3>& out, Vector3 a, Vector3 b, float displace, float detail, int depth) {
    if (displace < detail || depth >= kMaxDepth) {
        out.push_back(a);
        return;
    }
    Vector3 mid = (a + b) / 2;
    mid.x += (EffectRandom::Value() - 0.5f) * displace;
    mid.y += (EffectRandom::Value() - 0.5f) * displace;
    mid.z += (EffectRandom::Value() - 0.5f) * displace;
    Collect(out, a, mid, displace / 2, detail, depth + 1);
    Collect(out, mid, b, displace / 2, detail, depth + 1);
}

}  // namespace

void UVChainLightning::CollectLinPos(Vector3 startPos, Vector3 destPos, float displace) {
    Collect(_linePosList, startPos, destPos, displace, detail, 0);
}

void UVChainLightning::CollectBerzierLinePos(Vector3 startPos, Vector3 endPos) {
    Vector3 control = (startPos + endPos) / 2 + berzierPointOffset;
    // With 20 samples t runs from 0 to 0.95. A count of 0 or less adds nothing, leaving just the
    // end point.
    for (int32_t i = 0; i < berzierSample; ++i)
        _linePosList.push_back(Bezier(startPos, control, endPos, float(i) / float(berzierSample)));
}

Vector3 UVChainLightning::Bezier(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    // Blends the two legs, then the results: 0, 10, 0 at t = 0.5 gives 5.
    const float u = 1 - t;
    return (p0 * u + p1 * t) * u + (p1 * u + p2 * t) * t;
}

void UVChainLightning::Redraw() {
    _linePosList.clear();
    const Vector3 up{0, yOffset, 0};
    // An end without a transform falls to the origin, without yOffset.
    Vector3 a = start ? start->position() + up : Vector3{};
    Vector3 b = target ? target->position() + up : Vector3{};
    if (isBerzier) CollectBerzierLinePos(a, b);
    else CollectLinPos(a, b, displacement);
    _linePosList.push_back(b);
    if (EffectLines::Line* line = _lineRender.get(this)) EffectLines::SetPoints(line, _linePosList);
}

void UVChainLightning::Update() {
    if (Time::timeScale() == 0) return;
    Redraw();
}

}  // namespace bv::fw
