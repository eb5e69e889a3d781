/*
 * Awake collects the renderers below the object into renders, and later order changes walk that
 * list, so a renderer added afterwards keeps its own order. SetOrderDefault finds a base order
 * further up the hierarchy and hands it to SetOrder, which adds relativeOrder.
 */
#include "framework/ui/EffectSortOrder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/Panel.h"
#include "framework/ui/UILayer.h"

namespace bv::fw {

void EffectSortOrder::Awake() {
    GameObject* go = gameObject();
    go->setLayer(layer);
    // Zero counts as unset; an order such as 7 already in m_Order is kept.
    if (m_Order == 0) m_Order = relativeOrder;
    for (Renderer* r : go->GetComponentsInChildren<Renderer>(true)) {
        renders.emplace_back(r);
        r->gameObject()->setLayer(layer);
        r->setSortingOrder(m_Order);
        Transform* t = r->transform();
        Vector3 s = t->localScale();
        t->setLocalScale({s.x * scale.x, s.y * scale.y, s.z * scale.z});
    }
}

void EffectSortOrder::OnEnable() {
    // NOTE: SetOrder adds relativeOrder again, so an auto-set effect sorts at twice its order.
    if (autoSet) SetOrder(relativeOrder);
    else SetOrderDefault();
}

void EffectSortOrder::SetOrder(int order) {
    m_Order = order + relativeOrder;
    // Skips renderers that are gone.
    for (auto& h : renders)
        if (Renderer* r = h.get()) r->setSortingOrder(m_Order);
}

void EffectSortOrder::SetOrderDefault() {
    GameObject* go = gameObject();
    if (!go) return;
    // An enclosing layer wins over the panel. With neither found, m_Order stays as it was. A
    // canvas at 10 with relativeOrder 1 gives 11.
    if (followUILayer) {
        if (UILayer* enclosing = go->GetComponentInParent<UILayer>(true)) {
            SetOrder(enclosing->currentOrder());
            return;
        }
    }
    if (Panel* panel = go->GetComponentInParent<Panel>(true))
        if (Canvas* c = panel->GetComponent<Canvas>()) SetOrder(c->sortingOrder());
}

}  // namespace bv::fw
