/*
 * Passes one UI event to each of a receiver's targets and counts those that took it. PassEvent
 * checks the kind number, runs the event trigger first and then offers the event to each control.
 * Forward filters by the control's bit mask, Send picks the handler interface for the kind, and
 * Call checks that both the component and the event data fit. Drop and Cancel are in none of the
 * masks, so only the event trigger can receive them.
 */
#include "framework/scripting/EventReciever.h"

#include <cstdint>
#include <string>

#include "engine/ui/EventInterfaces.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

namespace {

using T = EventTriggerType;

// Sets one bit per kind, at the position of its number: kinds numbered 2 and 5 give 4 | 32 = 36.
// The numbers 0 to 16 fit in 32 bits; a kind numbered 32 or higher would not.
constexpr uint32_t Kinds(std::initializer_list<T> kinds) {
    uint32_t mask = 0;
    for (T k : kinds) mask |= 1u << int(k);
    return mask;
}

constexpr uint32_t kButtonKinds = Kinds({T::PointerEnter, T::PointerExit, T::PointerDown, T::PointerUp, T::PointerClick,
                                         T::Select, T::Deselect, T::Move, T::Submit, T::BeginDrag});
constexpr uint32_t kInputFieldKinds = Kinds({T::PointerEnter, T::PointerExit, T::PointerDown, T::PointerUp, T::PointerClick,
                                             T::Drag, T::UpdateSelected, T::Select, T::Deselect, T::Move, T::BeginDrag,
                                             T::EndDrag, T::Submit});
// A scroll view is offered no pointer or selection kinds, so a forwarded click or press passes it
// by.
constexpr uint32_t kScrollRectKinds = Kinds({T::Drag, T::Scroll, T::InitializePotentialDrag, T::BeginDrag, T::EndDrag});
constexpr uint32_t kScrollbarKinds = Kinds({T::PointerEnter, T::PointerExit, T::PointerDown, T::PointerUp, T::Drag,
                                            T::Select, T::Deselect, T::Move, T::InitializePotentialDrag, T::BeginDrag});
// Unlike the scroll bar's mask, this one has no BeginDrag; the slider is offered Drag and
// InitializePotentialDrag only.
constexpr uint32_t kSliderKinds = Kinds({T::PointerEnter, T::PointerExit, T::PointerDown, T::PointerUp, T::Drag, T::Select,
                                         T::Deselect, T::Move, T::InitializePotentialDrag});
constexpr uint32_t kToggleKinds = Kinds({T::PointerEnter, T::PointerExit, T::PointerDown, T::PointerUp, T::PointerClick,
                                         T::Select, T::Deselect, T::Move, T::Submit});

// H and D are deduced from the method pointer, so naming the handler also selects the interface
// and the data type to test for. A handler that takes PointerEventData, for instance, is not
// called with a plain BaseEventData; the result is then false and the target is not counted.
template <class H, class D>
bool Call(Component* c, BaseEventData& data, void (H::*method)(D&)) {
    auto* h = dynamic_cast<H*>(c);
    auto* d = dynamic_cast<D*>(&data);
    if (!h || !d) return false;
    (h->*method)(*d);
    return true;
}

// The handler of that kind on one component, when it has one and the data fits.
bool Send(Component* c, T type, BaseEventData& data) {
    switch (type) {
        case T::PointerEnter: return Call(c, data, &IPointerEnterHandler::OnPointerEnter);
        case T::PointerExit: return Call(c, data, &IPointerExitHandler::OnPointerExit);
        case T::PointerDown: return Call(c, data, &IPointerDownHandler::OnPointerDown);
        case T::PointerUp: return Call(c, data, &IPointerUpHandler::OnPointerUp);
        case T::PointerClick: return Call(c, data, &IPointerClickHandler::OnPointerClick);
        case T::Drag: return Call(c, data, &IDragHandler::OnDrag);
        case T::Drop: return Call(c, data, &IDropHandler::OnDrop);
        case T::Scroll: return Call(c, data, &IScrollHandler::OnScroll);
        case T::UpdateSelected: return Call(c, data, &IUpdateSelectedHandler::OnUpdateSelected);
        case T::Select: return Call(c, data, &ISelectHandler::OnSelect);
        case T::Deselect: return Call(c, data, &IDeselectHandler::OnDeselect);
        case T::Move: return Call(c, data, &IMoveHandler::OnMove);
        case T::InitializePotentialDrag:
            return Call(c, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        case T::BeginDrag: return Call(c, data, &IBeginDragHandler::OnBeginDrag);
        case T::EndDrag: return Call(c, data, &IEndDragHandler::OnEndDrag);
        case T::Submit: return Call(c, data, &ISubmitHandler::OnSubmit);
        case T::Cancel: return Call(c, data, &ICancelHandler::OnCancel);
    }
    // Reached only by a value that matches none of the cases above.
    return false;
}

bool Forward(Component* c, uint32_t kinds, T type, BaseEventData& data) {
    // The null test comes first because an unset or unresolved path gives a null component. The
    // mask is tested before any cast, so a control that implements a handler still does not hear a
    // kind left out of its mask.
    if (!c || !(kinds & (1u << int(type)))) return false;
    return Send(c, type, data);
}

}  // namespace

int EventReciever::PassEvent(int type, BaseEventData& data) {
    std::optional<EventTriggerType> kind = EventTriggerTypeFromInt(type);
    if (!kind) {
        Debugger::LogError("EventReciever.PassEvent: unknown event kind " + std::to_string(type) + " (0..16)");
        return 0;
    }
    // Each Send or Forward result is a bool that adds 0 or 1. A BeginDrag sent to a button and a
    // scroll view returns 2 when both accept the data: the button through Deselect, the scroll
    // view through BeginDrag.
    int heard = 0;
    if (EventTrigger* trigger = m_EventTrigger.get(this)) {
        // The trigger gets the event without a mask and counts as one even if it holds no entry
        // for this kind.
        trigger->Execute(*kind, data);
        ++heard;
    }
    if (Button* button = m_Button.get(this)) {
        // A press that became a drag elsewhere leaves the button unselected.
        if (*kind == T::BeginDrag)
            heard += Send(button, T::Deselect, data);
        else
            heard += Forward(button, kButtonKinds, *kind, data);
    }
    // Each path is looked up just before its turn, so a change made by an earlier target's handler
    // already applies to the later ones.
    heard += Forward(m_InputField.get(this), kInputFieldKinds, *kind, data);
    heard += Forward(m_ScrollRect.get(this), kScrollRectKinds, *kind, data);
    heard += Forward(m_ScrollBar.get(this), kScrollbarKinds, *kind, data);
    heard += Forward(m_Slider.get(this), kSliderKinds, *kind, data);
    heard += Forward(m_Toggle.get(this), kToggleKinds, *kind, data);
    return heard;
}

}  // namespace bv::fw
