/*
 * Makes sure the target has a canvas group, reusing one that is already there, and tells the group
 * about each enable and disable. Until a group is set, those notices do nothing.
 */
#include "framework/widgets/PriorityVisibleItem.h"

#include "engine/core/GameObject.h"
#include "framework/widgets/PriorityVisibleGroup.h"

namespace bv::fw {

GameObject* PriorityVisibleItem::target() const {
    Transform* t = visibleTarget.get(this);
    return t ? t->gameObject() : gameObject();
}

void PriorityVisibleItem::Awake() {
    GameObject* go = target();
    if (!go) return;
    CanvasGroup* cg = go->GetComponent<CanvasGroup>();
    m_CanvasGroup = cg ? cg : go->AddComponent<CanvasGroup>();
}

void PriorityVisibleItem::OnEnable() { notifyGroup(); }
void PriorityVisibleItem::OnDisable() { notifyGroup(); }

void PriorityVisibleItem::notifyGroup() {
    if (PriorityVisibleGroup* g = group.get()) g->UpdateVisible();
}

}  // namespace bv::fw
