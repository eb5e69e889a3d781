/*
 * Start provides the backdrop, and the pointer handlers decide what a touch on it does. Press,
 * release and click share pass(), which leaves the pop-up's own content alone, forwards the event
 * to a pass object under the pointer, or closes the pop-up. Drags take their own path: OnBeginDrag
 * fixes the target in dragProxyTarget, and until OnEndDrag clears it the other three handlers stay
 * quiet.
 */
#include "framework/ui/FullScreenTouchClose.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"

namespace bv::fw {

void FullScreenTouchClose::Start() {
    // A touchArea that is already set wins over the path. A path that leads nowhere, or to an
    // object without a graphic, ends in the area created below.
    if (!touchArea && !touchAreaPath.empty())
        if (Transform* t = transform()->Find(touchAreaPath))
            if (auto* g = t->gameObject()->GetComponent<Graphic>()) touchArea = Handle<Graphic>(g);
    if (!touchArea) {
        GameObject* area = GameObject::CreateUI("FullScreenTouchCloseArea");
        auto* image = area->AddComponent<Image>();
        // Invisible but touchable.
        image->setColor({0, 0, 0, 0});
        touchArea = Handle<Graphic>(image);
    }
    Graphic* g = touchArea.get();
    RectTransform* rt = g->gameObject()->rectTransform();
    touchAreaTransform = Handle<RectTransform>(rt);
    if (!rt) return;
    rt->SetParent(transform(), false);
    // First among the siblings, so that the pop-up's content lies above the backdrop and is hit
    // before it.
    rt->SetAsFirstSibling();
    // Twice the longer side makes the same square in either orientation: a 1080 by 2400 screen
    // gives 4800.
    float side = 2.0f * float(std::max(Screen::width(), Screen::height()));
    rt->setSizeDelta({side, side});
    rt->setLocalScale({1, 1, 1});
    rt->setAnchoredPosition3D({0, 0, 0});
}

void FullScreenTouchClose::AddPassEventObject(GameObject* obj) {
    if (!obj) return;
    if (!passEventObjects) passEventObjects = std::make_unique<std::vector<Handle<GameObject>>>();
    if (!isPassObject(obj)) passEventObjects->push_back(Handle<GameObject>(obj));
}

void FullScreenTouchClose::RemvoePassEventObject(GameObject* obj) {
    if (passEventObjects) std::erase(*passEventObjects, Handle<GameObject>(obj));
}

void FullScreenTouchClose::ClearPassEventObjects() {
    if (passEventObjects) passEventObjects->clear();
}

bool FullScreenTouchClose::isPassObject(const GameObject* obj) const {
    // The null check matters: an emptied handle in the list also yields null and would otherwise
    // match.
    if (!passEventObjects || !obj) return false;
    return std::any_of(passEventObjects->begin(), passEventObjects->end(),
                       [obj](const Handle<GameObject>& h) { return h.get() == obj; });
}

GameObject* FullScreenTouchClose::FindProxyTarget(PointerEventData& eventData) {
    // Without pass objects the raycast is skipped.
    if (!passEventObjects || passEventObjects->empty()) return nullptr;
    EventSystem* es = EventSystem::current();
    if (!es) return nullptr;
    GameObject* hit = eventData.pointerCurrentRaycast.gameObject.get();
    std::vector<RaycastResult> results;
    es->RaycastAll(eventData.position, results);
    for (const RaycastResult& r : results) {
        GameObject* obj = r.gameObject.get();
        // Takes the first match in raycast order. The match is by identity, so a child of a pass
        // object does not count.
        if (obj && obj != hit && isPassObject(obj)) return obj;
    }
    return nullptr;
}

void FullScreenTouchClose::OnClick() { gameObject()->SetActive(false); }

// The handler's type fixes both the interface and the event data, so one body serves press,
// release and click.
template <class H, class D>
void FullScreenTouchClose::pass(PointerEventData& eventData, void (H::*handler)(D&), bool submitFirst) {
    GameObject* hit = eventData.pointerCurrentRaycast.gameObject.get();
    Graphic* area = touchArea.get();
    GameObject* areaObject = area ? area->gameObject() : nullptr;
    // A touch on the pop-up's own content is its own business.
    if (hit && hit != areaObject && hit->transform()->IsChildOf(transform())) return;
    if (GameObject* target = FindProxyTarget(eventData)) {
        if (submitFirst) {
            // OnPointerClick is the caller that asks for this: the target gets a submit first and
            // then the click.
            BaseEventData submit;
            ExecuteEvents::Execute(target, submit, &ISubmitHandler::OnSubmit);
        }
        ExecuteEvents::Execute(target, eventData, handler);
        return;
    }
    // No pass object was found, so whichever of press, release or tap arrives first closes the
    // pop-up.
    gameObject()->SetActive(false);
}

void FullScreenTouchClose::OnPointerDown(PointerEventData& eventData) {
    // While a drag is handed on, a press must not close the pop-up or reach a second target; the
    // same guard covers release and click.
    if (!dragProxyTarget) pass(eventData, &IPointerDownHandler::OnPointerDown);
}

void FullScreenTouchClose::OnPointerUp(PointerEventData& eventData) {
    if (!dragProxyTarget) pass(eventData, &IPointerUpHandler::OnPointerUp);
}

void FullScreenTouchClose::OnPointerClick(PointerEventData& eventData) {
    if (!dragProxyTarget) pass(eventData, &IPointerClickHandler::OnPointerClick, true);
}

void FullScreenTouchClose::OnBeginDrag(PointerEventData& eventData) {
    GameObject* target = FindProxyTarget(eventData);
    // Stored even when null, which drops a target left over from an earlier drag.
    dragProxyTarget = Handle<GameObject>(target);
    if (target) ExecuteEvents::Execute(target, eventData, &IBeginDragHandler::OnBeginDrag);
}

void FullScreenTouchClose::OnDrag(PointerEventData& eventData) {
    if (GameObject* target = dragProxyTarget.get()) ExecuteEvents::Execute(target, eventData, &IDragHandler::OnDrag);
}

void FullScreenTouchClose::OnEndDrag(PointerEventData& eventData) {
    if (GameObject* target = dragProxyTarget.get()) ExecuteEvents::Execute(target, eventData, &IEndDragHandler::OnEndDrag);
    // Left set, it would keep muting press, release and click.
    dragProxyTarget = {};
}

}  // namespace bv::fw
