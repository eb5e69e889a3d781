#pragma once
// The camera-facing strip both line and trail renderers draw: for each point of a polyline
// (world space) two vertices half its width either side, across the line as the camera sees it.
// Tangents average both neighbours so joints do not pinch; a loop wraps them around.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderSink.h"

namespace bv {

class Camera;
class Object;
class Texture2D;

struct StripPoint {
    Vector3 position;
    float halfWidth = 0;
    Color32 color;
    float u = 0;
};

// Fills vertices (two a point) and indices (two triangles a segment); loop: the last point
// repeats the first and its tangent wraps.
void BuildLineStrip(const std::vector<StripPoint>& points, bool loop, const Camera& camera,
                    std::vector<DrawVertex>& vertices, std::vector<uint32_t>& indices);

// Hands a built strip (world space, sprite shader) to the sink; tile repeats the texture along it.
void DrawLineStrip(RenderSink& sink, const std::vector<DrawVertex>& vertices, const std::vector<uint32_t>& indices,
                   Texture2D* texture, const Object* material, bool tile);

}  // namespace bv
