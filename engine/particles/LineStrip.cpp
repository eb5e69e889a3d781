/*
 * Turns a polyline into a camera-facing strip of quads and hands it to the render sink as one draw
 * request. The build step fills the vertex and index arrays, and the draw step submits them with
 * an identity matrix because the points are already in world space.
 */
#include "engine/particles/LineStrip.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace bv {

void BuildLineStrip(const std::vector<StripPoint>& points, bool loop, const Camera& camera,
                    std::vector<DrawVertex>& vertices, std::vector<uint32_t>& indices) {
    const size_t n = points.size();
    vertices.resize(n * 2);
    // Three points give 2 segments and 12 indices; the test keeps n - 1 from wrapping round when
    // there are no points.
    indices.resize(n > 1 ? (n - 1) * 6 : 0);
    if (n < 2) return;
    Transform* cam = camera.transform();
    const Vector3 eye = cam->position(), forward = cam->rotation() * Vector3::forward(), camUp = cam->rotation() * Vector3::up();
    for (size_t i = 0; i < n; ++i) {
        Vector3 here = points[i].position;
        // The last point of a loop repeats the first, so the wrapped neighbours are n - 2 and 1; n
        // - 1 or 0 would be the same place again.
        Vector3 prev = i > 0 ? points[i - 1].position : (loop ? points[n - 2].position : here);
        Vector3 next = i + 1 < n ? points[i + 1].position : (loop ? points[1].position : here);
        Vector3 tangent = (next - prev).normalized();
        Vector3 toPoint = camera.orthographic() ? forward : (here - eye).normalized();
        Vector3 side = Vector3::Cross(tangent, toPoint).normalized();
        // The cross product vanishes where the line runs straight along the view or both
        // neighbours coincide; camera up still gives the strip a width there.
        if (side.sqrMagnitude() == 0) side = camUp;
        Vector3 offset = side * points[i].halfWidth;
        vertices[i * 2] = {here - offset, points[i].color, {points[i].u, 0}, {}};
        vertices[i * 2 + 1] = {here + offset, points[i].color, {points[i].u, 1}, {}};
    }
    for (size_t s = 0; s + 1 < n; ++s) {
        uint32_t b = uint32_t(s * 2);
        uint32_t* ix = &indices[s * 6];
        // Segment 0 uses vertices 0, 1, 3 and 3, 2, 0; segment 1 starts at 2 and shares that pair.
        ix[0] = b, ix[1] = b + 1, ix[2] = b + 3, ix[3] = b + 3, ix[4] = b + 2, ix[5] = b;
    }
}

void DrawLineStrip(RenderSink& sink, const std::vector<DrawVertex>& vertices, const std::vector<uint32_t>& indices,
                   Texture2D* texture, const Object* material, bool tile) {
    DrawRequest request;
    request.vertices = vertices;
    request.indices = indices;
    request.model = Matrix4x4::identity();
    request.texture = texture;
    request.material = material;
    request.shader = DefaultShader::Sprite;
    request.repeatTexture = tile;
    sink.Draw(request);
}

}  // namespace bv
