/*
 * The first move that leaves the start position settles who gets the whole drag: OnDrag stores the
 * winner in chooseItem, and later moves follow that choice whatever their direction. OnEndDrag
 * sends the end to the same side, clears the choice and switches the pager back on. The handlers
 * therefore rely on the order begin, drag, end.
 */
#include "framework/widgets/ChangeDragEvent.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace bv::fw {

FragmentScroll* ChangeDragEvent::fatherScroll() {
    if (!m_fatherScroll) m_fatherScroll = GetComponentInParent<FragmentScroll>(true);
    return m_fatherScroll.get();
}

ScrollRect* ChangeDragEvent::scroll() const {
    if (ScrollRect* s = selfScroll.get(this)) return s;
    return GetComponent<ScrollRect>();
}

bool ChangeDragEvent::forwardsToScroll() const {
    ScrollRect* s = scroll();
    return s && s->gameObject() != gameObject();
}

void ChangeDragEvent::OnBeginDrag(PointerEventData& e) {
    if (!enable) return;
    startPosition = e.position;
    if (forwardsToScroll())
        if (ScrollRect* s = scroll()) s->OnBeginDrag(e);
}

void ChangeDragEvent::OnDrag(PointerEventData& e) {
    if (!enable || e.position == startPosition) return;
    FragmentScroll* pager = fatherScroll();
    ScrollRect* inner = scroll();
    if (chooseItem == Choose::NONE) {
        Vector2 d = e.position - startPosition;
        // A move of (30, 10) goes to the pager; a tie such as (10, 10) goes to the inner scroll
        // area.
        if (std::fabs(d.x) > std::fabs(d.y)) {
            chooseItem = Choose::FATHER;
            if (inner && inner->enabled()) {
                inner->setEnabled(false);
                // Remembers that this drag did the switching off, so that OnEndDrag does not
                // enable an area that was already disabled before.
                sendSource = true;
            }
        } else {
            chooseItem = Choose::SELF;
            if (pager) pager->setEnabled(false);
        }
    }
    if (chooseItem == Choose::FATHER) {
        if (pager) pager->OnDrag(e);
    } else if (inner && forwardsToScroll()) {
        inner->OnDrag(e);
    }
}

void ChangeDragEvent::OnEndDrag(PointerEventData& e) {
    if (!enable) return;
    FragmentScroll* pager = fatherScroll();
    ScrollRect* inner = scroll();
    if (chooseItem == Choose::FATHER) {
        if (pager) pager->OnEndDrag(e);
    } else if (chooseItem == Choose::SELF && inner && forwardsToScroll()) {
        inner->OnEndDrag(e);
    }
    chooseItem = Choose::NONE;
    if (pager) pager->setEnabled(true);
    if (sendSource) {
        if (inner) inner->setEnabled(true);
        sendSource = false;
    }
}

}  // namespace bv::fw
