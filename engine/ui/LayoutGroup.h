#pragma once
// Base of the components that place and size the children of their UI object: which children take
// part (active, with a UI rectangle, not ignoring layout), the padding, where leftover space goes
// (childAlignment), and the totals the group itself then asks of its own parent. Children are
// placed from the top-left corner of the group's rectangle, top down.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectOffset.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class RectTransform;

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    uint32_t typeBits() const override { return ui_bits::kLayoutElementInterface | ui_bits::kLayoutControllerInterface | ui_bits::kLayoutGroup; }
    std::string_view typeName() const override { return "LayoutGroup"; }

    const RectOffset& padding() const { return m_Padding; }
    void setPadding(RectOffset p);
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void setChildAlignment(TextAnchor a);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return m_TotalMin.x; }
    float preferredWidth() const override { return m_TotalPreferred.x; }
    float flexibleWidth() const override { return m_TotalFlexible.x; }
    float minHeight() const override { return m_TotalMin.y; }
    float preferredHeight() const override { return m_TotalPreferred.y; }
    float flexibleHeight() const override { return m_TotalFlexible.y; }
    int layoutPriority() const override { return 0; }
    bool HasStructureChanged() override;

    // The children laid out by the last pass, in sibling order.
    const std::vector<RectTransform*>& rectChildren() const { return m_RectChildren; }

    void OnEnable() override;
    void OnDisable() override;

    // Puts child at pos from the left (axis 0) or top (axis 1) edge of its parent; with a size
    // also sets its size along that axis.
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);

protected:
    LayoutGroup() = default;
    RectTransform* rectTransform() const;
    void SetDirty();
    template <class T>
    void change(T& field, T v) {
        if (field == v) return;
        field = v;
        SetDirty();
    }
    float GetTotalMinSize(int axis) const { return axis == 0 ? m_TotalMin.x : m_TotalMin.y; }
    float GetTotalPreferredSize(int axis) const { return axis == 0 ? m_TotalPreferred.x : m_TotalPreferred.y; }
    float GetTotalFlexibleSize(int axis) const { return axis == 0 ? m_TotalFlexible.x : m_TotalFlexible.y; }
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // The offset from the start edge at which content needing requiredSpaceWithoutPadding begins.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0, 0.5 or 1 along the axis (left/centre/right, top/middle/bottom).
    float GetAlignmentOnAxis(int axis) const;
    // Records what HasStructureChanged compares; run at the end of a vertical pass.
    void RememberStructure();

    std::vector<RectTransform*> m_RectChildren;

private:
    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    Vector2 m_TotalMin, m_TotalPreferred, m_TotalFlexible;
    size_t m_SeenChildren = SIZE_MAX;
    size_t m_SeenActive = 0;
    Vector2 m_SeenSize{-1, -1};
};

}  // namespace bv
