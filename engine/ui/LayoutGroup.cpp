/*
 * Common ground for layout groups: it gathers the children that take part, stores the group's own
 * total sizes, and places children by offset and size. While enabled, a group is registered with
 * LayoutRebuilder. RememberStructure takes a snapshot of child counts and size, and
 * HasStructureChanged compares the present state with it.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace bv {

RectTransform* LayoutGroup::rectTransform() const { return gameObject()->rectTransform(); }

void LayoutGroup::setPadding(RectOffset p) { change(m_Padding, p); }
void LayoutGroup::setChildAlignment(TextAnchor a) { change(m_ChildAlignment, a); }

void LayoutGroup::SetDirty() {
    if (isActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::OnEnable() {
    if (auto* r = LayoutRebuilder::instance()) r->RegisterController(this);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    if (auto* r = LayoutRebuilder::instance()) r->UnregisterController(this);
    // No real child count equals SIZE_MAX, so HasStructureChanged reports a change until
    // RememberStructure runs again.
    m_SeenChildren = SIZE_MAX;
    // The parent's group (if any) lays this object out differently now.
    if (Transform* p = transform()->parent())
        if (auto* prt = dynamic_cast<RectTransform*>(p)) LayoutRebuilder::MarkLayoutForRebuild(prt);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // The list is rebuilt from scratch on each call, in child order, leaving out children that are
    // inactive, ignored or without a RectTransform.
    m_RectChildren.clear();
    GameObject* go = gameObject();
    m_RectChildren.reserve(go->childCount());
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->child(i);
        RectTransform* rt = child->rectTransform();
        if (!rt || !child->activeInHierarchy() || LayoutUtility::IgnoresLayout(rt)) continue;
        m_RectChildren.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    (axis == 0 ? m_TotalMin.x : m_TotalMin.y) = totalMin;
    (axis == 0 ? m_TotalPreferred.x : m_TotalPreferred.y) = totalPreferred;
    (axis == 0 ? m_TotalFlexible.x : m_TotalFlexible.y) = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(m_ChildAlignment);
    return axis == 0 ? float(a % 3) * 0.5f : float(a / 3) * 0.5f;
}

// Width 100, padding 10 on both sides and content 50 leave a surplus of 30; centred, the content
// starts at 10 + 15 = 25. Content that is too large makes the surplus negative and moves the start
// back.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding + float(axis == 0 ? m_Padding.horizontal() : m_Padding.vertical());
    Rect r = rectTransform()->rect();
    float available = axis == 0 ? r.width : r.height;
    float surplus = available - required;
    return float(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    Vector2 aMin = child->anchorMin(), aMax = child->anchorMax(), sd = child->sizeDelta();
    Vector2 ap = child->anchoredPosition(), pivot = child->pivot();
    if (axis == 0) {
        // Equal anchors make sizeDelta the actual size. The position refers to the pivot: pos 10,
        // size 40, pivot 0.5 gives 30.
        aMin.x = aMax.x = 0;
        sd.x = size;
        ap.x = pos + size * pivot.x;
    } else {
        // Measured down from the top edge.
        aMin.y = aMax.y = 1;
        sd.y = size;
        // y grows upwards, hence the minus signs: the same numbers give -30.
        ap.y = -pos - size * (1 - pivot.y);
    }
    child->setAnchorMin(aMin);
    child->setAnchorMax(aMax);
    child->setSizeDelta(sd);
    child->setAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (!child) return;
    Vector2 sd = child->sizeDelta();
    SetChildAlongAxis(child, axis, pos, axis == 0 ? sd.x : sd.y);
}

// To be called once a layout is done; the size is kept too, as a resized group must lay out again.
void LayoutGroup::RememberStructure() {
    GameObject* go = gameObject();
    m_SeenChildren = go->childCount();
    m_SeenActive = 0;
    for (size_t i = 0; i < m_SeenChildren; ++i) m_SeenActive += go->child(i)->activeSelf() ? 1 : 0;
    m_SeenSize = rectTransform()->rect().size();
}

bool LayoutGroup::HasStructureChanged() {
    GameObject* go = gameObject();
    size_t n = go->childCount();
    if (n != m_SeenChildren) return true;
    if (!(rectTransform()->rect().size() == m_SeenSize)) return true;
    size_t active = 0;
    for (size_t i = 0; i < n; ++i) active += go->child(i)->activeSelf() ? 1 : 0;
    return active != m_SeenActive;
}

}  // namespace bv
