/*
 * Turns raw pointer events into calls on the handlers of UI objects: enter and exit, down, up,
 * click, drag, drop and scroll. Each pointer id has one PointerEventData that lives across events,
 * and m_Pressed tells which pointers are held. An event updates the position, raycasts once and
 * then goes to press, move, drag or release, which share that raycast result. Handlers may destroy
 * objects at any step, so targets are held as weak handles and read again after calls.
 */
#include "engine/ui/PointerInputModule.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace bv {

namespace {

bool IsMouse(int id) { return id < 0; }

// The left mouse button and every touch act as Left.
PointerEventData::InputButton ButtonOf(int id) {
    if (id == -2) return PointerEventData::InputButton::Right;
    if (id == -3) return PointerEventData::InputButton::Middle;
    return PointerEventData::InputButton::Left;
}

// Compares squares to avoid a root. With a threshold of 10, a pointer 6 right and 8 up from the
// press gives 36 + 64 = 100 and starts the drag. The distance is measured from the press position,
// so slow movement adds up over several events.
bool ShouldStartDrag(const PointerEventData& d, float threshold) {
    if (!d.useDragThreshold) return true;
    return (d.pressPosition - d.position).sqrMagnitude() >= threshold * threshold;
}

// Whether anc is obj or one of its parents.
bool IsSelfOrAncestor(const GameObject* anc, const GameObject* obj) {
    for (const GameObject* o = obj; o; o = o->parent())
        if (o == anc) return true;
    return false;
}

}  // namespace

// Finds or creates the pointer's state. The caller needs created because a new entry has no
// earlier position to measure a delta from.
PointerEventData& PointerInputModule::data(int pointerId, bool& created) {
    auto it = m_Pointers.find(pointerId);
    created = it == m_Pointers.end();
    if (created) {
        it = m_Pointers.emplace(pointerId, PointerEventData{}).first;
        it->second.pointerId = pointerId;
        it->second.button = ButtonOf(pointerId);
    }
    return it->second;
}

PointerEventData* PointerInputModule::GetPointerEventData(int pointerId) {
    auto it = m_Pointers.find(pointerId);
    return it == m_Pointers.end() ? nullptr : &it->second;
}

// Reflects the last event handled for this pointer; it is false for an unknown id and once the
// entered object is destroyed.
bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    auto it = m_Pointers.find(pointerId);
    return it != m_Pointers.end() && it->second.pointerEnter() != nullptr;
}

void PointerInputModule::raycast(PointerEventData& d) {
    d.pointerCurrentRaycast = GraphicRaycaster::RaycastTop(d.position);
}

void PointerInputModule::ProcessEvent(const PointerEvent& e) {
    if (e.phase == PointerPhase::Scroll) {
        ProcessScroll(e.position, e.scrollDelta);
        return;
    }
    bool created = false;
    PointerEventData& d = data(e.pointerId, created);
    // For a pointer's first event this makes the delta zero instead of a jump from the default
    // position.
    Vector2 previous = created ? e.position : d.position;
    d.Reset();
    d.position = e.position;
    d.delta = e.position - previous;
    d.scrollDelta = {};
    raycast(d);
    switch (e.phase) {
        case PointerPhase::Down:
            // A press is not movement, even if the pointer landed far from its last known
            // position.
            d.delta = {};
            m_Pressed[e.pointerId] = true;
            press(d);
            break;
        case PointerPhase::Move:
            // Mouse hovering is driven by the left button's pointer alone, so the copies made
            // below for the other buttons do not send enter and exit a second time.
            if (e.pointerId == -1 || !IsMouse(e.pointerId)) move(d);
            if (m_Pressed[e.pointerId]) drag(d);
            // The other mouse buttons follow the mouse while held.
            if (e.pointerId == -1)
                for (int id : {-2, -3})
                    if (m_Pressed[id]) {
                        PointerEvent follow = e;
                        follow.pointerId = id;
                        // The nested call goes one level deep, as ids -2 and -3 do not reach this
                        // loop. Each button works out its delta from its own last position.
                        ProcessEvent(follow);
                    }
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            // The press is already over, for example after CancelAll, so the event only updates
            // what the pointer is over.
            if (!m_Pressed[e.pointerId]) {
                move(d);
                break;
            }
            // The Up may carry a new position. Dragging first delivers that last step, and may
            // start a drag that turns the release into a drop instead of a click.
            drag(d);
            // Cleared before the handlers run, so a CancelAll called from one of them does not
            // release this pointer again.
            m_Pressed[e.pointerId] = false;
            release(d, e.phase == PointerPhase::Cancel);
            break;
        case PointerPhase::Scroll: break;
    }
}

// The wheel uses the left mouse pointer's state, so the next mouse move measures its delta from
// this position. Enter and exit are settled before scrollDelta is set, and it is cleared
// afterwards so that later handlers do not take it for a new scroll.
void PointerInputModule::ProcessScroll(Vector2 position, Vector2 delta) {
    bool created = false;
    PointerEventData& d = data(-1, created);
    Vector2 previous = created ? position : d.position;
    d.Reset();
    d.position = position;
    d.delta = position - previous;
    raycast(d);
    move(d);
    d.scrollDelta = delta;
    if (delta.sqrMagnitude() > 0)
        ExecuteEvents::ExecuteHierarchy(d.pointerCurrentRaycast.target(), d, &IScrollHandler::OnScroll);
    d.scrollDelta = {};
}

void PointerInputModule::press(PointerEventData& d) {
    GameObject* over = d.pointerCurrentRaycast.target();
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    // Handlers may destroy what the pointer is over: it is read again after each of them.
    Handle<GameObject> overRef(over);
    deselectIfSelectionChanged(over, d);
    over = overRef.get();
    if (d.pointerEnter() != over) handleEnterExit(d, over);
    over = overRef.get();

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, d, &IPointerDownHandler::OnPointerDown);
    over = overRef.get();
    // Without a down handler the click handler becomes the press target, so an object that only
    // handles clicks can still be matched at release.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    double now = Time::unscaledTime();
    // The last release left its target in lastPress. With an interval of 0.3, presses on one
    // object at 10.0, 10.2 and 10.6 count 1, 2 and 1, since each is measured from the press before
    // it.
    if (pressed && pressed == d.lastPress() && now - d.clickTime < m_System.doubleClickInterval())
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;

    d.setPointerPress(pressed);
    d.setRawPointerPress(over);
    d.setPointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(over));
    // Sent at the press, before any movement, which gives the drag target its chance to clear
    // useDragThreshold.
    if (GameObject* dragTarget = d.pointerDrag())
        ExecuteEvents::Execute(dragTarget, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

// The order is up, then click or drop, then end of drag. A cancelled pointer still sends the up
// and the end of drag, so handlers can undo their pressed or dragging state, but it neither clicks
// nor drops.
void PointerInputModule::release(PointerEventData& d, bool cancelled) {
    ExecuteEvents::Execute(d.pointerPress(), d, &IPointerUpHandler::OnPointerUp);
    GameObject* over = d.pointerCurrentRaycast.target();  // after the handler, which may destroy it

    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the handler found under the pointer now to be the one that was pressed:
    // pressing one button and releasing over another clicks neither.
    if (!cancelled && d.pointerPress() && d.pointerPress() == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute(d.pointerPress(), d, &IPointerClickHandler::OnPointerClick);
    else if (!cancelled && d.pointerDrag() && d.dragging)
        ExecuteEvents::ExecuteHierarchy(over, d, &IDropHandler::OnDrop);

    d.eligibleForClick = false;
    d.setPointerPress(nullptr);
    d.setRawPointerPress(nullptr);
    // The drag target is kept until now so that the drop handler can still ask what was being
    // dragged.
    if (d.pointerDrag() && d.dragging) ExecuteEvents::Execute(d.pointerDrag(), d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.setPointerDrag(nullptr);

    // A lifted finger is nowhere; the mouse stays where it is.
    over = d.pointerCurrentRaycast.target();
    if (!IsMouse(d.pointerId) || cancelled)
        handleEnterExit(d, nullptr);
    else if (d.pointerId == -1 && over != d.pointerEnter())
        handleEnterExit(d, over);
}

void PointerInputModule::move(PointerEventData& d) { handleEnterExit(d, d.pointerCurrentRaycast.target()); }

// Does nothing for a still pointer or a press that found no drag handler. The begin call goes out
// once, while dragging still reads false, and the same event then also delivers the first OnDrag.
void PointerInputModule::drag(PointerEventData& d) {
    if (!d.IsPointerMoving() || !d.pointerDrag()) return;
    if (!d.dragging && ShouldStartDrag(d, float(m_System.pixelDragThreshold()))) {
        ExecuteEvents::Execute(d.pointerDrag(), d, &IBeginDragHandler::OnBeginDrag);
        d.dragging = true;
    }
    if (!d.dragging) return;
    // Once it drags, the release is no click, even on an object that takes both.
    d.eligibleForClick = false;
    // When a button inside a draggable list is pressed and the list starts to drag, the button
    // gets its up call here and is forgotten, so it does not stay pressed.
    if (d.pointerPress() != d.pointerDrag()) {
        ExecuteEvents::Execute(d.pointerPress(), d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        d.setPointerPress(nullptr);
        d.setRawPointerPress(nullptr);
    }
    // Read again because the begin or up handler may have destroyed the drag target.
    if (d.pointerDrag()) ExecuteEvents::Execute(d.pointerDrag(), d, &IDragHandler::OnDrag);
}

// Moves the pointer from the object it was in to newEnter, where null means it is over nothing.
// Exits are sent before enters, and objects containing both ends get neither.
void PointerInputModule::handleEnterExit(PointerEventData& d, GameObject* newEnter) {
    GameObject* old = d.pointerEnter();
    // The old object is also null when it was destroyed while entered. Its surviving parents are
    // then exited from the hovered list, and the whole chain of newEnter is entered afresh below.
    if (!newEnter || !old) {
        // Leave everything hovered, innermost first.
        auto hovered = d.hovered;
        for (auto& h : hovered) ExecuteEvents::Execute(h.get(), d, &IPointerExitHandler::OnPointerExit);
        d.hovered.clear();
        if (!newEnter) {
            d.setPointerEnter(nullptr);
            return;
        }
    }
    if (old == newEnter && newEnter) return;

    // Objects above both stay entered.
    GameObject* common = nullptr;
    // Going from Panel/A/Icon to Panel/B finds Panel, so Icon and A are exited and B is entered.
    // Without a shared parent common stays null and both chains run to the top.
    for (GameObject* o = old; o && !common; o = o->parent())
        if (IsSelfOrAncestor(o, newEnter)) common = o;
    // The chains are taken before any handler runs, since a handler may destroy objects on them.
    std::vector<Handle<GameObject>> left;
    for (GameObject* o = old; o && o != common; o = o->parent()) left.emplace_back(o);
    std::vector<Handle<GameObject>> entered;
    for (GameObject* o = newEnter; o && o != common; o = o->parent()) entered.emplace_back(o);
    Handle<GameObject> enterRef(newEnter);
    for (const Handle<GameObject>& h : left) {
        GameObject* o = h.get();
        if (!o) continue;
        ExecuteEvents::Execute(o, d, &IPointerExitHandler::OnPointerExit);
        // Handles of destroyed objects are swept out along with the one just left.
        std::erase_if(d.hovered, [&h](const Handle<GameObject>& e) { return e == h || !e; });
    }
    // Set between the two loops: exit handlers still see the old object and enter handlers the new
    // one. It becomes null if an exit handler destroyed newEnter.
    d.setPointerEnter(enterRef.get());
    for (const Handle<GameObject>& h : entered) {
        GameObject* o = h.get();
        if (!o) continue;
        ExecuteEvents::Execute(o, d, &IPointerEnterHandler::OnPointerEnter);
        // The enter handler may have destroyed its own object, which then must not be listed as
        // hovered.
        if (h) d.hovered.push_back(h);
    }
}

// Pressing empty space or an object with a different select handler clears the selection, while
// pressing the selected object keeps it. Selecting the new object is not done here.
void PointerInputModule::deselectIfSelectionChanged(GameObject* over, PointerEventData& d) {
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (selectable != m_System.currentSelectedGameObject()) m_System.SetSelectedGameObject(nullptr, &d);
}

// Ends the press of each held pointer as a cancel, with no click or drop. Pointers that are not
// held keep their hover state.
void PointerInputModule::CancelAll() {
    for (auto& [id, pressed] : m_Pressed) {
        if (!pressed) continue;
        if (PointerEventData* d = GetPointerEventData(id)) {
            // Cleared before release for the same reason as on an Up: its handlers may call back
            // in.
            pressed = false;
            release(*d, true);
        }
    }
}

}  // namespace bv
