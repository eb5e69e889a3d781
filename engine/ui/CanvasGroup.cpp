/*
 * Combines the enabled groups on an object and its ancestors into one answer. The static queries
 * share the upward walk in WalkGroups and differ in their callbacks. Nothing is cached, so a
 * changed group counts from the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace bv {

namespace {

// Calls fn(group) for each enabled group from obj upwards until fn returns false or a group
// ignoring its parents has been visited.
template <class F>
void WalkGroups(const GameObject* obj, F&& fn) {
    std::vector<CanvasGroup*> groups;
    for (const GameObject* o = obj; o; o = o->parent()) {
        groups.clear();
        o->GetComponents(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            if (!g->enabled()) continue;
            if (!fn(g)) return;
            stop = stop || g->ignoreParentGroups();
        }
        // Tested after the inner loop, so every enabled group on this object still counts.
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::setAlpha(float a) {
    if (std::isnan(a)) return;
    m_Alpha = Clamp01(a);
}

float CanvasGroup::EffectiveAlpha(const GameObject* obj) {
    float alpha = 1.0f;
    WalkGroups(obj, [&](CanvasGroup* g) {
        alpha *= g->alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject* obj) {
    bool allowed = true;
    // The assignment is also the callback's result, so the walk ends at the first group that
    // refuses.
    WalkGroups(obj, [&](CanvasGroup* g) { return allowed = g->interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* obj) {
    bool allowed = true;
    WalkGroups(obj, [&](CanvasGroup* g) { return allowed = g->blocksRaycasts(); });
    return allowed;
}

}  // namespace bv
