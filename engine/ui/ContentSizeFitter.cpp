/*
 * Fits a rectangle to its content, one axis at a time. Changing a mode, enabling or disabling only
 * marks the rectangle for layout; the size is written when SetLayoutHorizontal or
 * SetLayoutVertical is called.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace bv {

void ContentSizeFitter::setHorizontalFit(FitMode m) {
    if (m == m_HorizontalFit) return;
    m_HorizontalFit = m;
    SetDirty();
}

void ContentSizeFitter::setVerticalFit(FitMode m) {
    if (m == m_VerticalFit) return;
    m_VerticalFit = m;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (GameObject* go = gameObject()) LayoutRebuilder::MarkLayoutForRebuild(go->rectTransform());
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
    FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fit == FitMode::Unconstrained) return;
    RectTransform* rt = gameObject()->rectTransform();
    if (!rt) return;
    LayoutSizes s = LayoutUtility::GetSizes(rt, axis);
    // With min 40 and preferred 120, MinSize sets 40 and PreferredSize 120.
    rt->SetSizeWithCurrentAnchors(axis, fit == FitMode::MinSize ? s.min : s.preferred);
}

}  // namespace bv
