#pragma once
// Children in one row or column with spacing between them. Along the main axis each child gets its
// min size, then up to its preferred size as space allows, then a share of what is left by its
// flexible size; across it each child fills the group (flexible) or keeps its preferred size.
// Without "control child size" a child keeps its own size on that axis and only moves.
#include <vector>

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"

namespace bv {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return m_Spacing; }
    void setSpacing(float v) { change(m_Spacing, v); }
    bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void setChildForceExpandWidth(bool v) { change(m_ChildForceExpandWidth, v); }
    bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void setChildForceExpandHeight(bool v) { change(m_ChildForceExpandHeight, v); }
    bool childControlWidth() const { return m_ChildControlWidth; }
    void setChildControlWidth(bool v) { change(m_ChildControlWidth, v); }
    bool childControlHeight() const { return m_ChildControlHeight; }
    void setChildControlHeight(bool v) { change(m_ChildControlHeight, v); }
    // Lays the children out last first.
    bool reverseArrangement() const { return m_ReverseArrangement; }
    void setReverseArrangement(bool v) { change(m_ReverseArrangement, v); }

protected:
    HorizontalOrVerticalLayoutGroup() = default;
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    LayoutSizes childSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand) const;

    float m_Spacing = 0;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ReverseArrangement = false;
    // The children's sizes as the calculation step read them; the placing step of the same axis
    // reuses them (nothing they depend on changes in between).
    std::vector<LayoutSizes> m_Sizes[2];
};

}  // namespace bv
