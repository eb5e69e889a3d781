#pragma once
// A lightning line between two transforms, redrawn every frame the game's time runs: a jagged
// line whose segments are split at jittered midpoints until they are shorter than `detail`, or
// a quadratic Bezier curve through a control point beside the middle.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/ChildReference.h"
#include "framework/effects/EffectLines.h"

namespace bv::fw {

class UVChainLightning : public Behaviour {
public:
    UVChainLightning() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "UVChainLightning"; }

    float detail = 1;
    float displacement = 15;
    Handle<Transform> target;
    Handle<Transform> start;
    float yOffset = 0;
    ChildReference<EffectLines::Line> _lineRender;
    std::vector<Vector3> _linePosList;
    bool isBerzier = false;
    Vector3 berzierPointOffset{};
    int32_t berzierSample = 20;

    void CollectLinPos(Vector3 startPos, Vector3 destPos, float displace);
    void CollectBerzierLinePos(Vector3 startPos, Vector3 endPos);
    static Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, float t);

    // One redraw: the point list from the two ends, handed to the renderer.
    void Redraw();
    void Update() override;
};

}  // namespace bv::fw
