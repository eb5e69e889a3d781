#pragma once
// One pointer's state through a gesture, handed to every pointer handler: where it is and was
// pressed, what it entered, pressed and drags, and whether a release still counts as a click.
// Objects are weak handles: a handler may destroy what the pointer is over.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/RaycastResult.h"

namespace bv {

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    // -1 left mouse button, -2 right, -3 middle; touches count from 0.
    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;          // since the previous event of this pointer
    Vector2 pressPosition;  // where the current press began
    Vector2 scrollDelta;
    double clickTime = 0;   // unscaled time of the last press
    int clickCount = 0;     // presses on the same object within the double-click interval
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // a potential-drag handler may clear it to drag at once

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Objects the pointer is inside, from the entered one up its parents.
    std::vector<Handle<GameObject>> hovered;

    GameObject* pointerEnter() const { return m_PointerEnter.get(); }
    void setPointerEnter(GameObject* obj) { m_PointerEnter = obj; }
    // The object that received the press (or would take the click).
    GameObject* pointerPress() const { return m_PointerPress.get(); }
    // Setting a new press target remembers the old one as lastPress.
    void setPointerPress(GameObject* obj);
    GameObject* lastPress() const { return m_LastPress.get(); }
    // What was under the pointer at the press, handler or not.
    GameObject* rawPointerPress() const { return m_RawPointerPress.get(); }
    void setRawPointerPress(GameObject* obj) { m_RawPointerPress = obj; }
    GameObject* pointerDrag() const { return m_PointerDrag.get(); }
    void setPointerDrag(GameObject* obj) { m_PointerDrag = obj; }

    // The cameras to convert this event's points with (null for overlay canvases).
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.get(); }

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
    bool isTouch() const { return pointerId >= 0; }

private:
    Handle<GameObject> m_PointerEnter;
    Handle<GameObject> m_PointerPress;
    Handle<GameObject> m_LastPress;
    Handle<GameObject> m_RawPointerPress;
    Handle<GameObject> m_PointerDrag;
};

}  // namespace bv
