#pragma once
// Sits on a scroll area inside a pager's page and gives each drag to one of the two: a mostly
// horizontal drag goes to the pager (the inner scroll area is switched off until it ends), any
// other to the inner scroll area (the pager is switched off until it ends).
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
#include "framework/widgets/FragmentScroll.h"

namespace bv::fw {

class ChangeDragEvent : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    using Choose = FragmentScroll::Choose;

    ChangeDragEvent() = default;
    std::string_view typeName() const override { return "ChangeDragEvent"; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    FragmentScroll* fatherScroll();
    // The scroll area given in the template, else the one on this object.
    ScrollRect* scroll() const;

    ChildReference<ScrollRect> selfScroll;
    bool enable = true;
    Vector2 startPosition;
    bool sendSource = false;
    Choose chooseItem = Choose::NONE;

private:
    // The event system already hands drags to a scroll area on this very object.
    bool forwardsToScroll() const;
    Handle<FragmentScroll> m_fatherScroll;
};

}  // namespace bv::fw
