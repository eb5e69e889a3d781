/*
 * Turns a list of points into a textured strip that faces the drawing code as vertices and
 * indices. Render moves the points to world space, measures the distance along them, and uses the
 * fraction of the total length to sample width and colour. The setters only store state, so
 * changes show at the next Render.
 */
#include "engine/particles/LineRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/particles/LineStrip.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"

namespace bv {

std::string_view ToString(LineTextureMode mode) { return mode == LineTextureMode::Tile ? "Tile" : "Stretch"; }

LineRenderer::LineRenderer() {
    m_WidthCurve = AnimationCurve::Linear(0, 1, 1, 1);
    m_ColorGradient = Gradient::TwoColors(Color::white(), Color::white());
}

// A negative count is taken as 0.
void LineRenderer::setPositionCount(int count) { m_Positions.resize(size_t(count < 0 ? 0 : count)); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    // An index out of range is ignored here, and GetPosition returns a default vector for it.
    if (index >= 0 && index < positionCount()) m_Positions[size_t(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? m_Positions[size_t(index)] : Vector3{};
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) { m_Positions.assign(positions.begin(), positions.end()); }

void LineRenderer::setStartWidth(float w) {
    // Read before the multiplier and curve change. The new curve is a straight line, so keys in
    // between are lost.
    float end = endWidth();
    m_WidthMultiplier = 1.0f;
    m_WidthCurve = AnimationCurve::Linear(0, w, 1, end);
}

void LineRenderer::setEndWidth(float w) {
    float start = startWidth();
    m_WidthMultiplier = 1.0f;
    m_WidthCurve = AnimationCurve::Linear(0, start, 1, w);
}

void LineRenderer::CopySettingsFrom(const LineRenderer& o) {
    setMaterials(o.materials());
    setSortingLayerID(o.sortingLayerID());
    setSortingOrder(o.sortingOrder());
    m_Positions = o.m_Positions;
    m_UseWorldSpace = o.m_UseWorldSpace;
    m_Loop = o.m_Loop;
    m_WidthCurve = o.m_WidthCurve;
    m_WidthMultiplier = o.m_WidthMultiplier;
    m_ColorGradient = o.m_ColorGradient;
    m_TextureMode = o.m_TextureMode;
    m_TextureScale = o.m_TextureScale;
    m_Texture = o.m_Texture;
}

void LineRenderer::Render(RenderSink& sink, const Camera& camera) {
    // Cleared before the early return, so a line with fewer than two points keeps no old vertices.
    m_Vertices.clear();
    const size_t given = m_Positions.size();
    if (given < 2) return;
    const bool loop = m_Loop && given > 2;
    // A loop repeats its first point at the end: 3 points give n = 4, and index 3 wraps to 0.
    const size_t n = given + (loop ? 1 : 0);
    m_World.resize(n);
    Matrix4x4 toWorld = m_UseWorldSpace ? Matrix4x4::identity() : transform()->localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) m_World[i] = toWorld.MultiplyPoint3x4(m_Positions[i % given]);
    m_Distance.resize(n);
    m_Distance[0] = 0;
    for (size_t i = 1; i < n; ++i) m_Distance[i] = m_Distance[i - 1] + Vector3::Distance(m_World[i], m_World[i - 1]);
    const float total = m_Distance[n - 1];

    m_Strip.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // If all points coincide the total is 0, so the index gives the fraction and avoids
        // dividing by zero.
        float f = total > 0 ? m_Distance[i] / total : float(i) / float(n - 1);
        // At distance 4 of 8, Stretch gives 0.5, while Tile with scale 0.5 gives 2.
        float u = m_TextureMode == LineTextureMode::Tile ? m_Distance[i] * m_TextureScale.x : f;
        // The strip takes half the width, so a width of 2 is stored as 1.
        m_Strip[i] = {m_World[i], m_WidthCurve.Evaluate(f) * m_WidthMultiplier * 0.5f, Color32::From(m_ColorGradient.Evaluate(f)), u};
    }
    BuildLineStrip(m_Strip, loop, camera, m_Vertices, m_Indices);
    DrawLineStrip(sink, m_Vertices, m_Indices, m_Texture.get(), material().get(), m_TextureMode == LineTextureMode::Tile);
}

}  // namespace bv
