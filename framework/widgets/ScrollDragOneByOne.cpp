/*
 * Moves a strip by whole items, with the offset of item i being -i times the item width. Drags and
 * MoveToIndex both settle on curIndex and hand over to one Move task, which slides the strip and
 * then narrows the visible items to the neighbours of the current one. lastIndex is the item where
 * the previous move ended. Starting a drag or a new move stops the running task, so two slides
 * never compete for the strip.
 */
#include "framework/widgets/ScrollDragOneByOne.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/widgets/FragmentScroll.h"

namespace bv::fw {

namespace {
float FrameTime() {
    Engine* e = Engine::current();
    return e ? e->time().deltaTime : 0.0f;
}

template <class F>
void ForActiveChildren(RectTransform* strip, int limit, F&& f) {
    // k counts active children only, so a hidden child leaves no gap in the layout and does not
    // use up the limit.
    if (!strip) return;
    int k = 0;
    for (int i = 0; i < strip->childCount() && k < limit; ++i) {
        Transform* c = strip->GetChild(i);
        if (!c->gameObject()->activeSelf()) continue;
        f(c, k++);
    }
}
}  // namespace

void ScrollDragOneByOne::Awake() {
    if (RectTransform* s = strip()) s->SetSizeWithCurrentAnchors(0, itemWidth * float(itemCount));
}

void ScrollDragOneByOne::Init(int count, float width, float leftPadding, float rightPadding) {
    itemCount = count;
    itemWidth = width;
    left = leftPadding;
    right = rightPadding;
    // The width includes both paddings: 3 items of 100 with 50 on each side make 400.
    if (RectTransform* s = strip()) s->SetSizeWithCurrentAnchors(0, float(count) * width + left + right);
    UpdatePosition();
}

void ScrollDragOneByOne::UpdatePosition() {
    ForActiveChildren(strip(), itemCount, [&](Transform* c, int k) {
        if (auto* rt = dynamic_cast<RectTransform*>(c)) rt->setAnchoredPosition({left + itemWidth * float(k), rt->anchoredPosition().y});
    });
}

void ScrollDragOneByOne::AutoHide(int from, int to) {
    int lo = std::min(from, to), hi = std::max(from, to);
    ForActiveChildren(strip(), itemCount, [&](Transform* c, int k) {
        CanvasGroup* cg = c->gameObject()->GetComponent<CanvasGroup>();
        if (!cg) cg = c->gameObject()->AddComponent<CanvasGroup>();
        // One item beyond each end of the range stays visible. A move from 2 to 4 shows 1 to 5, so
        // nothing on the way is blank.
        cg->setAlpha(k >= lo - 1 && k <= hi + 1 ? 1.0f : 0.0f);
    });
}

void ScrollDragOneByOne::stopMove() {
    if (m_Move) StopTask(m_Move);
    m_Move = {};
}

void ScrollDragOneByOne::startMove(float value, bool skipTween) {
    stopMove();
    m_Move = StartTask(this, Move(value, skipTween));
}

void ScrollDragOneByOne::MoveToIndex(int index, bool skipTween) {
    stopMove();
    // Must run before curIndex changes, since it needs both the old and the new item.
    AutoHide(curIndex, index);
    curIndex = index;
    startMove(itemWidth * -float(index), skipTween);
}

Task ScrollDragOneByOne::Move(float value, bool skipTween) {
    RectTransform* s = strip();
    if (!s) co_return;
    Vector3 start = s->anchoredPosition3D();
    Vector3 end{value, start.y, 0};
    if (!skipTween) {
        float t = 0;
        do {
            // t is a fraction of the way, not a distance, so a slide takes about 1 / smoothSpeed
            // seconds however far it goes: 0.1 s at a speed of 10.
            t += smoothSpeed * FrameTime();
            // The strip is looked up again on each frame because it may disappear while the task
            // waits.
            if (RectTransform* live = strip()) live->setAnchoredPosition3D(Vector3::Lerp(start, end, Clamp01(t)));
            co_await NextFrame{};
        } while (t < 1);
    }
    if (RectTransform* live = strip()) live->setAnchoredPosition3D(end);
    if (curIndex != lastIndex) AutoHide(curIndex, curIndex);
    lastIndex = curIndex;
    m_Move = {};
}

void ScrollDragOneByOne::OnBeginDrag(PointerEventData& e) {
    time = 0;
    startPosition = e.position;
    stopMove();
}

void ScrollDragOneByOne::OnDrag(PointerEventData& e) {
    // (-1, -1) marks that no drag start is recorded, so the first movement seen becomes the start.
    if (startPosition == Vector2{-1, -1}) startPosition = e.position;
    time += FrameTime();
    float base = itemWidth * -float(curIndex);
    float d = startPosition.x - e.position.x;
    float x = base - d;
    // Pulling past either end moves at half speed. On the first item, 40 pixels to the right give
    // 20; on the last of 3 items of width 100, 40 to the left give -220 instead of -240.
    if ((x >= 0 && curIndex == 0) || (x < 0 && curIndex == itemCount - 1 && x <= itemWidth * float(1 - itemCount)))
        x = base - d / 2;
    Vector3 p = transform()->localPosition();
    transform()->setLocalPosition({x, p.y, 0});
}

void ScrollDragOneByOne::OnEndDrag(PointerEventData& e) {
    time += FrameTime();
    float d = e.position.x - startPosition.x;
    // A drag to the right goes back to the previous item.
    int step = d > 0 ? -1 : 1;
    bool quick = time < FragmentScroll::kQuickSwipeSeconds && std::fabs(d) > FragmentScroll::kQuickSwipePixels;
    bool slow = time >= FragmentScroll::kQuickSwipeSeconds && std::fabs(d) > FragmentScroll::kSlowSwipePixels;
    // At either end the index stays put, and the move below then brings the strip back to its
    // place, as it does after a drag too short to count.
    if ((quick || slow) && curIndex + step >= 0 && curIndex + step <= itemCount - 1) curIndex += step;
    time = 0;
    startPosition = {-1, -1};
    startMove(itemWidth * -float(curIndex), false);
}

}  // namespace bv::fw
