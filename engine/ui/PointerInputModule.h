#pragma once
// Turns pointer events (press, move, release, cancel, scroll) into UI events, one gesture state
// per pointer id: enter/exit along the parent chains, down to the nearest down handler (or the
// click handler), click when the release lands on the object that took the press and no drag
// began (a drag always rules the click out, also on an object that takes both), the drag family once the pointer moved past the drag threshold, drop on release after a
// drag. Mouse buttons share one position and only the left button hovers; a touch leaves (exit)
// when it is lifted.
#include <map>

#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerInput.h"

namespace bv {

class EventSystem;

class PointerInputModule {
public:
    explicit PointerInputModule(EventSystem& system) : m_System(system) {}

    void ProcessEvent(const PointerEvent& e);
    void ProcessScroll(Vector2 position, Vector2 delta);

    // The data of a pointer seen before, or null.
    PointerEventData* GetPointerEventData(int pointerId);
    bool IsPointerOverGameObject(int pointerId) const;
    // Releases every held pointer without clicks (focus lost, scene change).
    void CancelAll();

private:
    PointerEventData& data(int pointerId, bool& created);
    void raycast(PointerEventData& d);
    void press(PointerEventData& d);
    void release(PointerEventData& d, bool cancelled);
    void move(PointerEventData& d);
    void drag(PointerEventData& d);
    void handleEnterExit(PointerEventData& d, GameObject* newEnter);
    void deselectIfSelectionChanged(GameObject* over, PointerEventData& d);

    EventSystem& m_System;
    std::map<int, PointerEventData> m_Pointers;
    std::map<int, bool> m_Pressed;
};

}  // namespace bv
