#pragma once
// Turns a pop-up's full-screen backdrop into "tap outside to close": a press, release or tap on
// the backdrop closes the pop-up (deactivates this object) unless it lands on one of the chosen
// pass objects under the backdrop, which then receives the event instead; a drag that starts over
// a pass object is handed to it from begin to end. Touches on the pop-up's own content are left
// alone. The backdrop is a transparent graphic, made at start when the template has none.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"

namespace bv {
class Graphic;
class RectTransform;
}  // namespace bv

namespace bv::fw {

class FullScreenTouchClose : public Behaviour,
                             public IPointerDownHandler,
                             public IPointerUpHandler,
                             public IPointerClickHandler,
                             public IBeginDragHandler,
                             public IDragHandler,
                             public IEndDragHandler {
public:
    std::string_view typeName() const override { return "FullScreenTouchClose"; }

    Handle<Graphic> touchArea;
    Handle<RectTransform> touchAreaTransform;
    // Created on the first add.
    std::unique_ptr<std::vector<Handle<GameObject>>> passEventObjects;
    Handle<GameObject> dragProxyTarget;
    // A template's touch area: a child path to an object with a graphic, found at start.
    std::string touchAreaPath;

    // Adds once; removing and clearing do nothing before the first add.
    void AddPassEventObject(GameObject* obj);
    void RemvoePassEventObject(GameObject* obj);
    void ClearPassEventObjects();
    // The first object under the pointer, below the one hit, that is a pass object; null when none.
    GameObject* FindProxyTarget(PointerEventData& eventData);
    // Closes the pop-up.
    void OnClick();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void Start() override;

private:
    bool isPassObject(const GameObject* obj) const;
    template <class H, class D>
    void pass(PointerEventData& eventData, void (H::*handler)(D&), bool submitFirst = false);
};

}  // namespace bv::fw
