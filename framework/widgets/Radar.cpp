/*
 * Turns percentages into points, and points into a mesh. SetPercent only marks the chart dirty, so
 * several changes before an Update share one Refresh, which recomputes the points and requests new
 * vertices.
 */
#include "framework/widgets/Radar.h"

namespace bv::fw {

void Radar::SetPercent(int index, float value) {
    if (index < 0 || index >= int(Percents.size())) return;
    Percents[size_t(index)] = value;
    _isDirty = true;
}

void Radar::Update() {
    if (!_isDirty) return;
    _isDirty = false;
    Refresh();
}

void Radar::Refresh() {
    RectTransform* centre = MaxPoints.empty() ? nullptr : MaxPoints[0].get(this);
    Vector2 c = centre ? centre->anchoredPosition() : Vector2{};
    _vertexes[0] = c;
    for (int i = 0; i < kAxes; ++i) {
        size_t k = size_t(i) + 1;
        // A missing axis end collapses that axis onto the centre instead of failing the chart.
        RectTransform* end = k < MaxPoints.size() ? MaxPoints[k].get(this) : nullptr;
        // With the centre at (0, 0) and an axis end at (0, 100), 0.6 gives (0, 60). Nothing is
        // clamped, so 1.2 reaches 120, past the end.
        _vertexes[k] = end ? c + (end->anchoredPosition() - c) * Percents[size_t(i)] : c;
    }
    SetVerticesDirty();
}

void Radar::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    Color32 c = Color32::From(color());
    for (const Vector2& v : _vertexes) vh.AddVert(Vector3(v.x, v.y, 0), c, Vector2{});
    vh.AddTriangle(2, 0, 1);
    vh.AddTriangle(3, 0, 2);
    vh.AddTriangle(4, 0, 3);
    vh.AddTriangle(5, 0, 4);
    // Joins the last axis to the first and closes the fan.
    vh.AddTriangle(1, 0, 5);
}

}  // namespace bv::fw
