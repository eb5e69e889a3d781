/*
 * Links the items to this group on Awake, then shares out alpha in list order: the first active
 * item gets 1, later ones 0. An active item without a canvas group still takes the first place.
 */
#include "framework/widgets/PriorityVisibleGroup.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

void PriorityVisibleGroup::Awake() {
    for (auto& ref : Items)
        if (PriorityVisibleItem* item = ref.get(this)) item->setGroup(this);
}

void PriorityVisibleGroup::UpdateVisible() {
    bool shown = false;
    for (auto& ref : Items) {
        PriorityVisibleItem* item = ref.get(this);
        if (!item || !item->gameObject()->activeInHierarchy()) continue;
        if (CanvasGroup* cg = item->canvasGroup()) cg->setAlpha(shown ? 0.0f : 1.0f);
        shown = true;
    }
}

}  // namespace bv::fw
