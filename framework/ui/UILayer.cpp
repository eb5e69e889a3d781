/*
 * Computes a nested canvas's sorting order as a base order plus relativeOrder. On enable the base
 * is 0 with autoSet, else the order of the enclosing layer or panel: a panel at 1500 puts a layer
 * with relativeOrder 1 at 1501. Awake has to fill the canvas handle first, since SetOrder does
 * nothing without it.
 */
#include "framework/ui/UILayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "framework/ui/Panel.h"

namespace bv::fw {

void UILayer::Awake() {
    Canvas* own = GetComponent<Canvas>();
    canvas = Handle<Canvas>(own);
    if (own) {
        own->setOverrideSorting(true);
        own->setSortingLayerID(kSortingLayerId);
    }
}

void UILayer::OnEnable() {
    if (autoSet) SetOrder(0);
    else SetOrderDefault();
}

void UILayer::SetOrder(int baseOrder) {
    Canvas* c = canvas.get();
    if (!c) return;
    c->setOverrideSorting(true);
    c->setSortingLayerID(kSortingLayerId);
    c->setSortingOrder(baseOrder + relativeOrder);
}

void UILayer::SetOrderDefault() {
    GameObject* go = gameObject();
    // The search starts at the parent so that this layer does not find itself as its own base.
    GameObject* parent = go && go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr;
    if (!parent) return;
    if (followUILayer) {
        if (UILayer* enclosing = parent->GetComponentInParent<UILayer>(true); enclosing && enclosing->canvas.get()) {
            SetOrder(enclosing->canvas.get()->sortingOrder());
            return;
        }
    }
    // Reached also when followUILayer is set but no enclosing layer with a live canvas exists.
    if (Panel* panel = parent->GetComponentInParent<Panel>(true))
        if (Canvas* c = panel->GetComponent<Canvas>()) SetOrder(c->sortingOrder());
}

int UILayer::currentOrder() const {
    Canvas* c = canvas.get();
    return c ? c->sortingOrder() : 0;
}

}  // namespace bv::fw
