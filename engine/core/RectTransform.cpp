/*
 * Derives a UI rectangle and its local position on demand from anchors, pivot, size delta and the
 * parent's rectangle. No derived value is cached: each query climbs the chain of UI parents, so a
 * change higher up shows at once. The setters solve the same formulas backwards for the stored
 * anchored position or size delta.
 */
#include "engine/core/RectTransform.h"

namespace bv {

Rect RectTransform::parentRect() const {
    auto* p = dynamic_cast<RectTransform*>(parent());
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Rect p = parentRect();
    // With a parent 200 wide, anchors at 0 and 1 and a delta of -20, the width is 180. When the
    // anchors coincide, the delta is the size.
    Vector2 size = Vector2::Scale(p.size(), m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

Vector3 RectTransform::localPosition() const {
    Rect p = parentRect();
    Vector2 anchorRef = m_AnchorMin + Vector2::Scale(m_AnchorMax - m_AnchorMin, m_Pivot);
    Vector2 pos = p.position() + Vector2::Scale(p.size(), anchorRef) + m_AnchoredPosition;
    return {pos.x, pos.y, m_Z};
}

void RectTransform::setLocalPosition(Vector3 v) {
    Rect p = parentRect();
    Vector2 anchorRef = m_AnchorMin + Vector2::Scale(m_AnchorMax - m_AnchorMin, m_Pivot);
    m_AnchoredPosition = Vector2{v.x, v.y} - (p.position() + Vector2::Scale(p.size(), anchorRef));
    m_Z = v.z;
}

Vector2 RectTransform::offsetMin() const { return m_AnchoredPosition - Vector2::Scale(m_SizeDelta, m_Pivot); }

Vector2 RectTransform::offsetMax() const {
    return m_AnchoredPosition + Vector2::Scale(m_SizeDelta, Vector2::one() - m_Pivot);
}

void RectTransform::setOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    // The opposite edge must stay put. With size 100, pivot 0.25 and position 0, moving the
    // minimum by 20 gives size 80 and position 15, and the maximum remains 75.
    m_SizeDelta -= offset;
    m_AnchoredPosition += Vector2::Scale(offset, Vector2::one() - m_Pivot);
}

void RectTransform::setOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    m_SizeDelta += offset;
    m_AnchoredPosition += Vector2::Scale(offset, m_Pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect p = parentRect();
    if (axis == 0) {
        // Stores only what the anchors don't supply: for a size of 150 in a 200-wide parent with
        // anchors 0 to 0.5, the delta is 50.
        m_SizeDelta.x = size - p.width * (m_AnchorMax.x - m_AnchorMin.x);
    } else {
        m_SizeDelta.y = size - p.height * (m_AnchorMax.y - m_AnchorMin.y);
    }
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    Matrix4x4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

}  // namespace bv
