/*
 * Precomputes the points of an arc, then shows a growing and later a shrinking stretch of them.
 * InitLine sizes the buffer and must run before Start, which fills it through CalPathPosition;
 * Update then only selects which points the renderer gets.
 */
#include "framework/effects/LineEffect.h"

#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/Transform.h"

namespace bv::fw {

namespace {

float& Axis(Vector3& v, LineEffect::LineType type) {
    switch (type) {
        case LineEffect::LineType::X: return v.x;
        case LineEffect::LineType::Z: return v.z;
        case LineEffect::LineType::Y:
        default: return v.y;
    }
}

}  // namespace

void LineEffect::InitLine() {
    lineVertex = int32_t(shotTime * float(m_fps));
    endVertex = int32_t(endTime * float(m_fps));
    // Points removed per update: shotTime 1 and endTime 0.5 at 30 fps give 30 and 15 points, so 2
    // go each time and the line is gone in 15 updates.
    skipFrame = endVertex != 0 ? lineVertex / endVertex : 0;
    linePoints.assign(size_t(std::max(lineVertex, 0) + 1), Vector3{});
    if (EffectLines::Line* line = lineRenderer.get(this)) EffectLines::SetWidths(line, startWidth, endWidth);
    transform()->setLocalPosition({0, 0, 0});
}

float LineEffect::CalDistance(Vector3 a, Vector3 b) {
    // Height is left out; only the ground distance sets the strength of the arc.
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

void LineEffect::CalPathPosition() {
    const float G = GetGByDistance(CalDistance(from, to));
    // The given g only chooses the side the arc bends to; its size is replaced.
    g = g > 0 ? G : -G;
    Vector3 f = from;
    Vector3 t = to;
    // Chosen so that the curve meets `to` at k = 1. Halfway it lies g / 8 off the straight line:
    // distance 10.5 gives g = 16, an offset of 2.
    m_speed = g + 2 * (Axis(t, lineType) - Axis(f, lineType));
    const int32_t n = lineVertex;
    if (n <= 0) return;
    for (int32_t i = 0; i < n && size_t(i) < linePoints.size(); ++i) {
        const float k = float(i) / float(n);
        Vector3 p = from + (to - from) / float(n) * float(i);
        Axis(p, lineType) = Axis(f, lineType) + k * (m_speed - k * g) / 2;
        linePoints[size_t(i)] = p;
    }
}

void LineEffect::Update() {
    if (m_index < lineVertex) {
        Show(0, m_index + 1);
        ++m_index;
        ++s_index;
        return;
    }
    if (time < duration) {
        time += Time::deltaTime();
        return;
    }
    if (s_index <= 0) {
        OnReset();
        return;
    }
    // Clamped so the last step shows an empty line: 10 points with skipFrame 4 leave 6, 2, then 0,
    // and the next update destroys the object.
    const int32_t remaining = std::max(s_index - skipFrame, 0);
    Show(lineVertex - remaining, remaining);
    s_index -= skipFrame;
}

void LineEffect::Show(int32_t first, int32_t count) {
    m_Shown.assign(linePoints.begin() + first, linePoints.begin() + first + count);
    if (EffectLines::Line* line = lineRenderer.get(this)) EffectLines::SetPoints(line, m_Shown);
}

void LineEffect::OnReset() { Object::Destroy(gameObject()); }

}  // namespace bv::fw
