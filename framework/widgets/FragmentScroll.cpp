/*
 * Builds a horizontal strip of pages from pooled objects and slides it until the current page
 * fills the viewport. RegisterData requests the page objects, RegistrationTask requests a
 * container for each, and OnContainer joins the two and appends the page to fragmentList. Opening
 * waits until the page count matches the registrations. A released drag and MoveToIndex both end
 * in MoveScoll, which reopens the page if it changed and tells the script. curIndex is the page
 * aimed for, lastIndex the one where the last completed move ended.
 */
#include "framework/widgets/FragmentScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/resources/ObjectPoolManager.h"

namespace bv::fw {

float FragmentScroll::frameTime() {
    Engine* e = Engine::current();
    return e ? e->time().deltaTime : 0.0f;
}

// Null for an index out of range as well as for a page that is gone, so callers can pass a
// neighbour's index unchecked.
Fragment* FragmentScroll::page(int i) const { return validPage(i) ? fragmentList[size_t(i)].get() : nullptr; }

void FragmentScroll::RegisterData(const std::string& moduleName, const std::string& view) {
    std::string key = moduleName + "/" + view;
    if (fragmentDic.count(key)) return;
    std::string path = "ResourcesDynamic/UIRes/" + key + ".prefab";
    // The entry has to exist before Instantiate is called, because the callback takes a missing
    // key to mean that the page was removed.
    fragmentDic[key] = FragmentData{key, path, {}};
    fragmentIndex.push_back(key);
    ObjectPoolManager* pools = App::objectPoolManager();
    if (!pools) return;
    pools->RegisteObject(path, path, 0, 3, -1);
    // The callback may run after the pager is gone, so it holds a handle and looks the entry up
    // again by key.
    Handle<FragmentScroll> self(this);
    pools->Instantiate(path, [self, key, view, path](GameObject* obj) {
        if (!obj) return;
        FragmentScroll* pager = self.get();
        auto it = pager ? pager->fragmentDic.find(key) : decltype(pager->fragmentDic.end()){};
        // Removed (or the pager gone) while it was on its way: back to the pool.
        if (!pager || it == pager->fragmentDic.end()) {
            if (ObjectPoolManager* p = App::objectPoolManager()) p->Release(path, obj);
            return;
        }
        obj->setName(view);
        it->second.gameObject = obj;
    });
}

void FragmentScroll::InitView(const ViewArgs& args) {
    scrollRect = gameObject()->rectTransform();
    Transform* strip = content.get(this);
    contentRect = strip ? dynamic_cast<RectTransform*>(strip) : nullptr;
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->RegisteObject(fragmentPath, fragmentPath, 5, 10, -1);
    UpdateFragmentSize();
    if (RectTransform* s = contentRect.get()) s->setAnchoredPosition({0, 0});
    StartTask(this, RegistrationTask());
    StartTask(this, SizeWhenComplete());
    Widget::InitView(args);
}

Task FragmentScroll::RegistrationTask() {
    for (size_t i = 0; i < fragmentIndex.size(); ++i) {
        // A copy, because the list can change while the task waits.
        std::string key = fragmentIndex[i];
        while (true) {
            auto it = fragmentDic.find(key);
            // Ends the wait when the object has arrived or the entry was removed; the check after
            // the loop tells the two apart.
            if (it == fragmentDic.end() || it->second.gameObject) break;
            co_await EndOfFrame{};
        }
        if (!fragmentDic.count(key)) continue;
        ObjectPoolManager* pools = App::objectPoolManager();
        if (!pools) co_return;
        Handle<FragmentScroll> self(this);
        pools->Instantiate(fragmentPath, [self, key](GameObject* container) {
            if (FragmentScroll* pager = self.get()) pager->OnContainer(key, container);
        });
    }
}

void FragmentScroll::OnContainer(const std::string& key, GameObject* container) {
    if (!container) return;
    auto it = fragmentDic.find(key);
    GameObject* obj = it == fragmentDic.end() ? nullptr : it->second.gameObject.get();
    Fragment* fragment = obj ? obj->GetComponent<Fragment>() : nullptr;
    Transform* strip = content.get(this);
    // Without a page component or a strip there is nothing to join, and the container goes back to
    // its pool.
    if (!fragment || !strip) {
        if (ObjectPoolManager* p = App::objectPoolManager()) p->Release(fragmentPath, container);
        return;
    }
    container->setName("FragmentContent");
    container->transform()->SetParent(strip, false);
    container->transform()->setLocalScale(Vector3::one());
    container->transform()->setLocalPosition(Vector3::zero());
    container->SetActive(true);
    fragment->continer = container;
    CanvasGroup* cg = container->GetComponent<CanvasGroup>();
    fragment->canvasGroup = cg ? cg : container->AddComponent<CanvasGroup>();
    fragment->contextContainer = container->rectTransform();
    fragment->fragmentScroll = this;
    // The position in this list is the page number that curIndex and the layout use.
    fragmentList.emplace_back(fragment);
    obj->transform()->SetParent(container->transform(), false);
    obj->transform()->setLocalPosition(Vector3::zero());
    obj->transform()->setLocalScale(Vector3::one());
    if (RectTransform* rt = obj->rectTransform()) {
        // Centres the page with the viewport's size: at 1080 by 1920 the offsets run from (-540,
        // -960) to (540, 960).
        rt->setPivot({0.5f, 0.5f});
        rt->setAnchorMin({0.5f, 0.5f});
        rt->setAnchorMax({0.5f, 0.5f});
        rt->setOffsetMin({-containerWidth / 2, -containerHeight / 2});
        rt->setOffsetMax({containerWidth / 2, containerHeight / 2});
    }
    obj->SetActive(true);
    fragment->parentView = this;
    // Set before Init, since OnInitViewStart passes both sizes to the script.
    fragment->m_InitHeight = containerHeight;
    fragment->m_InitWidth = containerWidth;
    fragment->Init();
}

Task FragmentScroll::SizeWhenComplete() {
    while (pageCount() != registrationCount()) co_await EndOfFrame{};
    UpdateFragmentSize();
}

void FragmentScroll::Update() {
    Widget::Update();
    UpdateFragmentSize();
}

// Runs every frame, so the strip follows a viewport that changes size. At width 1080 three pages
// make a strip of 3240, with pages at 0, 1080 and 2160. Does nothing until InitView has set
// scrollRect.
void FragmentScroll::UpdateFragmentSize() {
    RectTransform* view = scrollRect.get();
    if (!view) return;
    Rect r = view->rect();
    containerWidth = r.width;
    containerHeight = r.height;
    if (RectTransform* s = contentRect.get()) {
        s->SetSizeWithCurrentAnchors(0, containerWidth * float(pageCount()));
        s->SetSizeWithCurrentAnchors(1, containerHeight);
    }
    for (int i = 0; i < pageCount(); ++i) {
        Fragment* f = page(i);
        RectTransform* c = f ? f->contextContainer.get() : nullptr;
        if (!c) continue;
        c->setAnchoredPosition({containerWidth * float(i), 0});
        c->SetSizeWithCurrentAnchors(0, containerWidth);
        c->SetSizeWithCurrentAnchors(1, containerHeight);
    }
}

void FragmentScroll::Open() { StartTask(this, OpenWhenComplete()); }

Task FragmentScroll::OpenWhenComplete() {
    while (pageCount() != registrationCount()) co_await EndOfFrame{};
    for (int i = 0; i < pageCount(); ++i)
        if (Fragment* f = page(i)) f->Open();
    Widget::OpenView({});
    // No page has index -1, so MoveScoll sees a change and reopens the current page even though
    // curIndex stays the same.
    lastIndex = -1;
    MoveToIndex(curIndex, true);
}

void FragmentScroll::UpdateFragment() {
    lastIndex = -1;
    MoveToIndex(curIndex, true);
}

void FragmentScroll::stopMove() {
    if (m_MoveTask) StopTask(m_MoveTask);
    m_MoveTask = {};
}

void FragmentScroll::startMove(float value, bool skipTween) {
    // Two move tasks at once would both write the strip's position.
    stopMove();
    m_MoveTask = StartTask(this, MoveScoll(value, skipTween));
}

void FragmentScroll::MoveToIndex(int index, bool skipTween) {
    stopMove();
    // Needs the old curIndex: the pages between the old and the new one must stay visible while
    // they slide past.
    AutoHide(curIndex, index, true);
    curIndex = index;
    // The strip moves left to bring in later pages: page 2 at width 1080 needs x = -2160.
    startMove(containerWidth * -float(index), skipTween);
}

Task FragmentScroll::MoveScoll(float value, bool skipTween) {
    RectTransform* s = contentRect.get();
    if (!s) co_return;
    Vector2 start = s->anchoredPosition();
    Vector2 end{value, start.y};
    if (!skipTween) {
        float t = 0;
        do {
            // Progress is linear and takes about 1 / smoothSpeed seconds, as start stays fixed for
            // the whole move.
            t += smoothSpeed * frameTime();
            // Fetched anew in each round, because the strip may be destroyed while the task is
            // suspended.
            if (RectTransform* live = contentRect.get()) live->setAnchoredPosition(Vector2::Lerp(start, end, Clamp01(t)));
            co_await EndOfFrame{};
        } while (t < 1);
    }
    if (RectTransform* live = contentRect.get()) live->setAnchoredPosition(end);
    if (curIndex != lastIndex) {
        // Notifies the distant pages first; HideInVisible below then fades the direct neighbours
        // without a script call.
        AutoHide(curIndex, curIndex, true);
        if (Fragment* f = page(curIndex)) f->ReopenView();
    }
    HideInVisible();
    // Set only when a move completes, so an interrupted move still counts as a page change for the
    // next one.
    lastIndex = curIndex;
    // Cleared before the script call: if the script starts another move, stopMove must not stop
    // this task, and the new handle must not be wiped afterwards.
    m_MoveTask = {};
    SendMoveToIndex(curIndex);
}

void FragmentScroll::SendMoveToIndex(int index) { CallScript("SendMoveToIndex", index); }

// Keeps the range plus one page on either side visible: going from 1 to 3 shows pages 0 to 4 and
// hides the rest. With notified set, a hidden page's script is told only if its object is active.
void FragmentScroll::AutoHide(int from, int to, bool notified) {
    int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; i < pageCount(); ++i) {
        Fragment* f = page(i);
        if (!f) continue;
        if (i < lo - 1 || i > hi + 1) {
            if (notified && f->gameObject()->activeInHierarchy()) f->HiddenView();
            f->setAlpha(0);
        } else {
            f->setAlpha(1);
        }
    }
}

void FragmentScroll::ShowVisibleSide() {
    // The neighbours were faded out when the last move ended and have to reappear before the strip
    // shifts.
    for (int i = curIndex - 1; i <= curIndex + 1; ++i)
        if (Fragment* f = page(i)) f->setAlpha(1);
}

void FragmentScroll::HideInVisible() {
    for (int i = 0; i < pageCount(); ++i)
        if (Fragment* f = page(i)) f->setAlpha(i == curIndex ? 1.0f : 0.0f);
}

void FragmentScroll::OnBeginDrag(PointerEventData& e) {
    if (!enable) return;
    time = 0;
    ShowVisibleSide();
    startPosition = e.position;
    tempPreReopenFlag = false;
    // A slide still running would pull the strip away from the finger.
    stopMove();
}

void FragmentScroll::OnDrag(PointerEventData& e) {
    if (!enable) return;
    ShowVisibleSide();
    // OnEndDrag leaves {-1, -1} as the mark for no start. ChangeDragEvent passes on OnDrag without
    // OnBeginDrag, so the first move then serves as the start.
    if (startPosition == Vector2{-1, -1}) startPosition = e.position;
    time += frameTime();
    float base = containerWidth * -float(curIndex);
    float d = startPosition.x - e.position.x;
    float x = base - d;
    int pages = pageCount();
    // Pulling past either end moves the strip at half speed: on page 0 a pull of 200 to the right
    // gives x = 100, and on the last of three pages at width 1000 a pull of 200 to the left gives
    // -2100.
    if ((x >= 0 && curIndex == 0) || (x < 0 && curIndex == pages - 1 && x <= containerWidth * float(1 - pages))) x = base - d / 2;
    if (RectTransform* s = contentRect.get()) s->setAnchoredPosition({x, s->anchoredPosition().y});
    if (std::fabs(e.position.x - startPosition.x) > kQuickSwipePixels) {
        int target = e.position.x > startPosition.x ? curIndex - 1 : curIndex + 1;
        if (!validPage(target)) target = curIndex;
        // Announces a page at most once until OnBeginDrag resets the flag. At either end target
        // falls back to curIndex, so a settled page is not announced to itself.
        if (!tempPreReopenFlag && target != lastIndex) {
            if (Fragment* f = page(target)) f->PreReopenView();
            tempPreReopenFlag = true;
        }
    }
}

void FragmentScroll::OnEndDrag(PointerEventData& e) {
    if (!enable) return;
    time += frameTime();
    float d = e.position.x - startPosition.x;
    // A finger moving right brings in the previous page.
    int step = d > 0 ? -1 : 1;
    // A short drag needs only kQuickSwipePixels to turn the page, a longer one kSlowSwipePixels.
    // Otherwise curIndex stays and the strip slides back.
    if (time < kQuickSwipeSeconds && std::fabs(d) > kQuickSwipePixels) {
        if (validPage(curIndex + step)) curIndex += step;
        // A quick swipe can end before OnDrag has announced the page, so that is made up for here.
        if (!tempPreReopenFlag && curIndex != lastIndex)
            if (Fragment* f = page(curIndex)) f->PreReopenView();
    } else if (time >= kQuickSwipeSeconds && std::fabs(d) > kSlowSwipePixels) {
        if (validPage(curIndex + step)) curIndex += step;
    }
    time = 0;
    startPosition = {-1, -1};
    startMove(containerWidth * -float(curIndex), false);
}

// The registry entry of a page: the one whose object is the fragment's.
static std::map<std::string, FragmentData>::iterator EntryOf(std::map<std::string, FragmentData>& dic, const Fragment* f) {
    // Searched by object, since a Fragment does not carry its key. Entries still waiting for their
    // object do not match.
    for (auto it = dic.begin(); it != dic.end(); ++it)
        if (f && it->second.gameObject.get() == f->gameObject()) return it;
    return dic.end();
}

void FragmentScroll::RemoveFragmentAt(int index) {
    if (!validPage(index)) return;
    Fragment* f = page(index);
    fragmentList.erase(fragmentList.begin() + index);
    // The key list runs parallel to the page list, so both lose the same position.
    if (size_t(index) < fragmentIndex.size()) fragmentIndex.erase(fragmentIndex.begin() + index);
    if (!f) return;
    GameObject* container = f->continer.get();
    f->Destroy();
    ObjectPoolManager* pools = App::objectPoolManager();
    auto it = EntryOf(fragmentDic, f);
    if (it != fragmentDic.end()) {
        if (pools) pools->Release(it->second.resourcePath, f->gameObject());
        // Erased after Release, which still needs its path. With the key gone, RegisterData
        // accepts the same page again.
        fragmentDic.erase(it);
    }
    if (pools && container) pools->Release(fragmentPath, container);
}

void FragmentScroll::RemoveFragment() {
    ObjectPoolManager* pools = App::objectPoolManager();
    for (auto& h : fragmentList) {
        Fragment* f = h.get();
        if (!f) continue;
        f->Destroy();
        auto it = EntryOf(fragmentDic, f);
        if (it != fragmentDic.end() && pools) pools->Release(it->second.resourcePath, f->gameObject());
    }
    // Cleared after the loop, which searches it for each page. Objects still loading then find no
    // entry and go back to the pool.
    fragmentDic.clear();
    fragmentList.clear();
    fragmentIndex.clear();
}

void FragmentScroll::CloseView() {
    // The pages stay in the list, so Open can open them again.
    for (auto& h : fragmentList)
        if (Fragment* f = h.get()) f->Close();
    Widget::CloseView();
}

void FragmentScroll::DestroyView() {
    // The pages are torn down before the pager's own view.
    RemoveFragment();
    Widget::DestroyView();
}

}  // namespace bv::fw
