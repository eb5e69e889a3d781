/*
 * Works out from the content's position which indices are in sight, and moves objects between a
 * shown list and an idle list to match. Refresh does this work; scroll events, a new count and a
 * jump to an index all end there. A forced refresh also tells objects that keep their index, while
 * an ordinary one tells only those that have just been given one.
 */
#include "engine/ui/RecyclingScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ObjectTemplate.h"
#include "engine/ui/IRecyclingScrollItem.h"
#include "engine/ui/ScrollRect.h"

namespace bv {

ScrollRect* RecyclingScrollView::scrollRect() const { return GetComponent<ScrollRect>(); }

void RecyclingScrollView::Start() {
    if (RectTransform* t = itemTemplate.get(this)) t->gameObject()->SetActive(false);
    // Harmless if already subscribed: a nonzero m_Listener makes OnEnable return, so scrolling
    // never refreshes twice.
    OnEnable();
}

void RecyclingScrollView::OnEnable() {
    ScrollRect* sr = scrollRect();
    if (!sr || m_Listener) return;
    // The listener holds a handle, not this, so a call after the view is destroyed does nothing.
    Handle<RecyclingScrollView> self(this);
    m_Listener = sr->onValueChanged().AddListener([self](Vector2) {
        if (RecyclingScrollView* v = self.get()) v->Refresh(false);
    });
}

void RecyclingScrollView::OnDisable() {
    if (ScrollRect* sr = scrollRect(); sr && m_Listener) sr->onValueChanged().RemoveListener(m_Listener);
    m_Listener = 0;
}

void RecyclingScrollView::SetTotalCount(int n) {
    m_TotalCount = std::max(0, n);
    ScrollRect* sr = scrollRect();
    if (RectTransform* content = sr ? sr->content() : nullptr) {
        // There is no gap after the last item: 3 items of 100 with spacing 10 give 320. With no
        // items the result would be -spacing, hence the floor at 0.
        float length = std::max(0.0f, (itemSize + spacing) * float(m_TotalCount) - spacing);
        content->SetSizeWithCurrentAnchors(vertical ? 1 : 0, length);
    }
    Refresh(true);
}

void RecyclingScrollView::ScrollToIndex(int index) {
    ScrollRect* sr = scrollRect();
    RectTransform* content = sr ? sr->content() : nullptr;
    if (!content) return;
    float at = (itemSize + spacing) * float(std::clamp(index, 0, std::max(0, m_TotalCount - 1)));
    Vector2 p = content->anchoredPosition();
    sr->StopMovement();
    sr->SetContentAnchoredPosition(vertical ? Vector2{p.x, at} : Vector2{-at, p.y});
    // The scroll event comes only with the ScrollRect's next step, so the items are brought up to
    // date here.
    Refresh(false);
}

GameObject* RecyclingScrollView::GetItemObject(int index) const {
    for (const Shown& s : m_Shown)
        if (s.index == index) return s.object.get();
    return nullptr;
}

GameObject* RecyclingScrollView::take() {
    // Idle objects may have been destroyed meanwhile; their dead handles are dropped on the way to
    // a live one.
    while (!m_Idle.empty()) {
        GameObject* go = m_Idle.back().get();
        m_Idle.pop_back();
        if (go) return go;
    }
    RectTransform* t = itemTemplate.get(this);
    if (!t || !t->parent()) return nullptr;
    GameObject* go = Instantiate(*t->gameObject(), t->parent());
    if (go) ++m_Created;
    return go;
}

void RecyclingScrollView::place(GameObject* item, int index) const {
    RectTransform* rt = item->rectTransform();
    if (!rt) return;
    float at = (itemSize + spacing) * float(index);
    rt->setAnchoredPosition(vertical ? Vector2{rt->anchoredPosition().x, -at} : Vector2{at, rt->anchoredPosition().y});
}

void RecyclingScrollView::Notify(GameObject* item, int index) {
    for (auto& c : item->components())
        if (auto* hook = dynamic_cast<IRecyclingScrollItem*>(c.get())) hook->onUpdateItem(index);
}

void RecyclingScrollView::Refresh(bool force) {
    ScrollRect* sr = scrollRect();
    RectTransform* content = sr ? sr->content() : nullptr;
    RectTransform* view = sr ? sr->viewRect() : nullptr;
    // A step of zero or less would break the divisions below.
    if (!content || !view || itemSize + spacing <= 0) return;
    float offset = vertical ? content->anchoredPosition().y : -content->anchoredPosition().x;
    float length = vertical ? view->rect().height : view->rect().width;
    float step = itemSize + spacing;
    // Offset 250, view length 300 and step 100 give first 2 and last 5, so partly visible items
    // count. With a total of 0, last is -1 and everything shown goes idle.
    int first = std::max(0, int(std::floor(offset / step)));
    int last = std::min(m_TotalCount - 1, int(std::floor((offset + length) / step)));
    // Objects whose index left the range go idle first, so the entering ones can reuse them.
    std::erase_if(m_Shown, [&](const Shown& s) {
        GameObject* go = s.object.get();
        if (!go) return true;
        if (s.index >= first && s.index <= last) return false;
        go->SetActive(false);
        m_Idle.emplace_back(go);
        return true;
    });
    for (int i = first; i <= last; ++i) {
        auto it = std::find_if(m_Shown.begin(), m_Shown.end(), [i](const Shown& s) { return s.index == i; });
        if (it != m_Shown.end()) {
            if (force) Notify(it->object.get(), i);
            continue;
        }
        GameObject* go = take();
        if (!go) return;
        place(go, i);
        // The object is placed, active and listed before its components are told, so they can
        // already find it through GetItemObject.
        go->SetActive(true);
        m_Shown.push_back({i, Handle<GameObject>(go)});
        Notify(go, i);
    }
}

}  // namespace bv
