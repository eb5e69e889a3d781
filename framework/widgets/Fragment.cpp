/*
 * Passes page events on to the script and reaches the pager for the swipe switch.
 * FragmentScroll::OnContainer fills in the handles before it calls Init; without a canvas group
 * alpha reads as 1 and setAlpha does nothing.
 */
#include "framework/widgets/Fragment.h"

#include "framework/core/Debugger.h"
#include "framework/widgets/FragmentScroll.h"

namespace bv::fw {

void Fragment::OnInitViewStart(const ViewArgs&) { CallScript("InitView", gameObject(), m_InitHeight, m_InitWidth); }

void Fragment::HiddenView() { CallScript("HiddenView"); }

void Fragment::PreReopenView() {
    Debugger::LogWarning("PreReopenFragmentView=>" + gameObject()->name());
    CallScript("PreReopenView");
}

FragmentScroll* Fragment::fatherScroll() {
    if (!fragmentScroll) {
        // Starts at the parent, so a pager on the page's own object is not taken for its father.
        GameObject* parent = gameObject()->parent();
        fragmentScroll = parent ? parent->GetComponentInParent<FragmentScroll>(true) : nullptr;
    }
    return fragmentScroll.get();
}

void Fragment::OpenSlider() {
    if (FragmentScroll* f = fatherScroll()) f->enable = true;
}

void Fragment::CloseSlider() {
    if (FragmentScroll* f = fatherScroll()) f->enable = false;
}

float Fragment::alpha() const {
    const CanvasGroup* cg = canvasGroup.get();
    return cg ? cg->alpha() : 1.0f;
}

void Fragment::setAlpha(float a) {
    if (CanvasGroup* cg = canvasGroup.get()) cg->setAlpha(a);
}

}  // namespace bv::fw
