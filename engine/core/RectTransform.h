#pragma once
// A UI rectangle: anchors in the parent rectangle, pivot, anchored position and size delta.
// Its local position follows from those and the parent's rectangle; a parent that is not a UI
// rectangle counts as a zero-size rectangle.
#include "engine/core/Transform.h"

namespace bv {

class RectTransform : public Transform {
public:
    RectTransform() = default;
    std::string_view typeName() const override { return "RectTransform"; }
    const RectTransform* asRectTransform() const override { return this; }

    Vector2 anchorMin() const { return m_AnchorMin; }
    void setAnchorMin(Vector2 v) { m_AnchorMin = v; }
    Vector2 anchorMax() const { return m_AnchorMax; }
    void setAnchorMax(Vector2 v) { m_AnchorMax = v; }
    Vector2 pivot() const { return m_Pivot; }
    void setPivot(Vector2 v) { m_Pivot = v; }
    Vector2 anchoredPosition() const { return m_AnchoredPosition; }
    void setAnchoredPosition(Vector2 v) { m_AnchoredPosition = v; }
    Vector3 anchoredPosition3D() const { return {m_AnchoredPosition.x, m_AnchoredPosition.y, m_Z}; }
    void setAnchoredPosition3D(Vector3 v) { m_AnchoredPosition = {v.x, v.y}; m_Z = v.z; }
    Vector2 sizeDelta() const { return m_SizeDelta; }
    void setSizeDelta(Vector2 v) { m_SizeDelta = v; }

    Vector2 offsetMin() const;
    void setOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void setOffsetMax(Vector2 v);

    // The rectangle in local space: position is -pivot * size.
    Rect rect() const;
    void SetSizeWithCurrentAnchors(int axis, float size);  // axis 0 horizontal, 1 vertical
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    void GetLocalCorners(Vector3 corners[4]) const;

    Vector3 localPosition() const override;
    void setLocalPosition(Vector3 p) override;

private:
    Rect parentRect() const;

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition{};
    Vector2 m_SizeDelta{100, 100};
    float m_Z = 0;
};

}  // namespace bv
