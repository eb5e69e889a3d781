/*
 * Lays out a row or column in two steps per axis. The calculation step reads each child's sizes
 * into m_Sizes and reports the totals; the placing step compares those totals with the group's
 * real size and hands out the space. Placing an axis therefore relies on the calculation for that
 * axis having run first. Both steps treat an axis as either the main one, where children add up,
 * or the cross one, where the largest child counts.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/RectTransform.h"

namespace bv {

LayoutSizes HorizontalOrVerticalLayoutGroup::childSizes(RectTransform* child, int axis, bool controlSize,
                                                         bool forceExpand) const {
    LayoutSizes s;
    if (!controlSize) {
        // A child whose size is not controlled reports its present size as both min and preferred,
        // so it is never counted as shrinkable.
        s.min = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        s.preferred = s.min;
        s.flexible = 0;
    } else {
        s = LayoutUtility::GetSizes(child, axis);
    }
    // Raises the weight to at least 1 but keeps a larger one, so a child with flexible 2 still
    // gets twice the share of a child with 0.
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = float(axis == 0 ? padding().horizontal() : padding().vertical());
    bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True for the cross axis: the width of a vertical group or the height of a horizontal one.
    bool alongOtherAxis = isVertical ^ (axis == 1);
    std::vector<LayoutSizes>& sizes = m_Sizes[axis];
    sizes.clear();
    sizes.reserve(m_RectChildren.size());
    for (RectTransform* child : m_RectChildren) {
        LayoutSizes s = childSizes(child, axis, controlSize, forceExpand);
        sizes.push_back(s);
        if (alongOtherAxis) {
            totalMin = std::max(s.min + combinedPadding, totalMin);
            totalPreferred = std::max(s.preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(s.flexible, totalFlexible);
        } else {
            totalMin += s.min + m_Spacing;
            totalPreferred += s.preferred + m_Spacing;
            totalFlexible += s.flexible;
        }
    }
    // The loop added a gap after every child, the last included: three children of 50 with spacing
    // 10 come to 180, and 170 is right.
    if (!alongOtherAxis && !m_RectChildren.empty()) {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Placing interpolates between the two totals, so preferred must not fall below min.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    Rect r = rectTransform()->rect();
    float size = axis == 0 ? r.width : r.height;
    bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical ^ (axis == 1);
    float combinedPadding = float(axis == 0 ? padding().horizontal() : padding().vertical());
    size_t n = m_RectChildren.size();
    // Children and cached sizes go through the same mapping, so a reversed layout still pairs each
    // child with its own sizes.
    auto index = [&](size_t i) { return m_ReverseArrangement ? n - 1 - i : i; };
    auto childAt = [&](size_t i) { return m_RectChildren[index(i)]; };
    // If the child count differs from the cached one, the sizes are read afresh for each child.
    bool cached = m_Sizes[axis].size() == n;
    auto sizesAt = [&](size_t i) {
        return cached ? m_Sizes[axis][index(i)] : childSizes(childAt(i), axis, controlSize, forceExpand);
    };
    if (alongOtherAxis) {
        float innerSize = size - combinedPadding;
        float start = float(axis == 0 ? padding().left : padding().top);
        for (size_t i = 0; i < n; ++i) {
            RectTransform* child = childAt(i);
            LayoutSizes s = sizesAt(i);
            // In a group 200 wide with 20 of padding, a child with min 50 and preferred 100 gets
            // 100, or the full inner 180 if it is flexible. The inner max keeps the upper bound
            // from dropping below min, which clamp requires.
            float requiredSpace = std::clamp(innerSize, s.min, std::max(s.min, s.flexible > 0 ? size : s.preferred));
            // GetStartOffset with the group's size read once.
            float startOffset = start + (innerSize - requiredSpace) * alignment;
            if (controlSize) {
                SetChildAlongAxis(child, axis, startOffset, requiredSpace);
            } else {
                float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
                SetChildAlongAxis(child, axis, startOffset + (requiredSpace - own) * alignment);
            }
        }
        return;
    }
    float pos = float(axis == 0 ? padding().left : padding().top);
    float itemFlexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        // With nothing flexible, the surplus moves the whole block according to the alignment.
        // Otherwise it is split by weight: 100 left over and a total weight of 2 give 50 per unit.
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Equal totals would divide by zero. Otherwise a size of 150 between min 100 and preferred 300
    // gives 0.25, so each child gets a quarter of the way to its preferred size; below the min
    // total it stays 0 and the children overflow.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    for (size_t i = 0; i < n; ++i) {
        RectTransform* child = childAt(i);
        LayoutSizes s = sizesAt(i);
        float childSize = Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * itemFlexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            // The child keeps its own size and is aligned inside the slot it was given; the next
            // position still advances by the slot, not by the child.
            float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
            SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment);
        }
        pos += childSize + m_Spacing;
    }
}

}  // namespace bv
