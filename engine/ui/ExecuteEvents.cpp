/*
 * Turns an event kind known only at run time into a call of the typed templates in the header. One
 * switch picks the handler interface and method for sending, the other picks the interface for
 * asking whether a handler exists. Sending also checks that the event data has the type the method
 * takes, and reports false without calling anyone when it does not. A new kind needs a case in
 * both switches.
 */
#include "engine/ui/ExecuteEvents.h"

namespace bv {

namespace {

template <class F>
bool WithPointer(BaseEventData& data, F&& fn) {
    // The static type is only the base, so the cast checks what the caller really passed; a
    // mismatch ends here and no handler sees it.
    auto* p = dynamic_cast<PointerEventData*>(&data);
    return p ? fn(*p) : false;
}

}  // namespace

bool ExecuteEvents::Execute(GameObject* target, EventTriggerType type, BaseEventData& data) {
    using T = EventTriggerType;
    // Takes the member pointer as a generic argument because each case passes a different handler
    // class; the template Execute deduces the interface to look for from it.
    auto pointer = [&](auto method) {
        return WithPointer(data, [&](PointerEventData& p) { return Execute(target, p, method); });
    };
    switch (type) {
        case T::PointerEnter: return pointer(&IPointerEnterHandler::OnPointerEnter);
        case T::PointerExit: return pointer(&IPointerExitHandler::OnPointerExit);
        case T::PointerDown: return pointer(&IPointerDownHandler::OnPointerDown);
        case T::PointerUp: return pointer(&IPointerUpHandler::OnPointerUp);
        case T::PointerClick: return pointer(&IPointerClickHandler::OnPointerClick);
        case T::Drag: return pointer(&IDragHandler::OnDrag);
        case T::Drop: return pointer(&IDropHandler::OnDrop);
        case T::Scroll: return pointer(&IScrollHandler::OnScroll);
        case T::InitializePotentialDrag: return pointer(&IInitializePotentialDragHandler::OnInitializePotentialDrag);
        case T::BeginDrag: return pointer(&IBeginDragHandler::OnBeginDrag);
        case T::EndDrag: return pointer(&IEndDragHandler::OnEndDrag);
        case T::UpdateSelected: return Execute(target, data, &IUpdateSelectedHandler::OnUpdateSelected);
        case T::Select: return Execute(target, data, &ISelectHandler::OnSelect);
        case T::Deselect: return Execute(target, data, &IDeselectHandler::OnDeselect);
        case T::Submit: return Execute(target, data, &ISubmitHandler::OnSubmit);
        case T::Cancel: return Execute(target, data, &ICancelHandler::OnCancel);
        // Move has its own data type, so it cannot go through the pointer helper; plain or pointer
        // data gives false.
        case T::Move: {
            auto* axis = dynamic_cast<AxisEventData*>(&data);
            return axis ? Execute(target, *axis, &IMoveHandler::OnMove) : false;
        }
    }
    // Reached only by a value that is none of the enumerators, which a cast from an integer can
    // produce.
    return false;
}

// Looks only at the object and its enabled handlers, not at any data. True for Drag therefore does
// not promise that Execute will deliver: with data that is not PointerEventData, Execute still
// returns false.
bool ExecuteEvents::CanHandleEvent(const GameObject* obj, EventTriggerType type) {
    using T = EventTriggerType;
    switch (type) {
        case T::PointerEnter: return CanHandleEvent<IPointerEnterHandler>(obj);
        case T::PointerExit: return CanHandleEvent<IPointerExitHandler>(obj);
        case T::PointerDown: return CanHandleEvent<IPointerDownHandler>(obj);
        case T::PointerUp: return CanHandleEvent<IPointerUpHandler>(obj);
        case T::PointerClick: return CanHandleEvent<IPointerClickHandler>(obj);
        case T::Drag: return CanHandleEvent<IDragHandler>(obj);
        case T::Drop: return CanHandleEvent<IDropHandler>(obj);
        case T::Scroll: return CanHandleEvent<IScrollHandler>(obj);
        case T::UpdateSelected: return CanHandleEvent<IUpdateSelectedHandler>(obj);
        case T::Select: return CanHandleEvent<ISelectHandler>(obj);
        case T::Deselect: return CanHandleEvent<IDeselectHandler>(obj);
        case T::Move: return CanHandleEvent<IMoveHandler>(obj);
        case T::InitializePotentialDrag: return CanHandleEvent<IInitializePotentialDragHandler>(obj);
        case T::BeginDrag: return CanHandleEvent<IBeginDragHandler>(obj);
        case T::EndDrag: return CanHandleEvent<IEndDragHandler>(obj);
        case T::Submit: return CanHandleEvent<ISubmitHandler>(obj);
        case T::Cancel: return CanHandleEvent<ICancelHandler>(obj);
    }
    return false;
}

}  // namespace bv
