/*
 * Keeps a small set of row objects placed over the part of the data that is scrolled into view.
 * SetDataSize and scroll events both end in UpdateList, which works out the window, returns rows
 * outside it to the idle pool and takes rows from there for the gaps. A row object is held either
 * in the idle pool or among the visible ones, and its index tells which data row it shows.
 * InitView has to run first, since it finds the template row and fills the pool.
 */
#include "framework/widgets/ListView.h"

#include <algorithm>

#include "engine/content/ObjectTemplate.h"
#include "engine/core/Transform.h"

namespace bv::fw {

namespace {
RectTransform* RectOf(GameObject* go) { return go ? go->rectTransform() : nullptr; }
}  // namespace

void ListView::OnInitViewStart(const ViewArgs&) { CallScript("InitView", gameObject(), m_MediatorAlias, handle); }

// The list is set before Init because ListCellView::InitView reads its grid settings from it.
void ListView::adopt(ListCellView* cell) {
    cell->gameObject()->SetActive(false);
    cell->listView = this;
    cell->index = -1;
    cell->Init();
    m_UnuseCells.emplace_back(cell);
}

void ListView::InitView(const ViewArgs& args) {
    RectTransform* own = gameObject()->rectTransform();
    m_ListRect = own;
    // Taken on the first init only: expand mode resizes this rect later, and restoreSize needs the
    // size from before that.
    if (own && !m_Inited) m_ListRectOriginSize = own->rect().size();
    m_Inited = true;
    Transform* cells = transform()->Find("Cells");
    m_Cells = cells ? cells->gameObject() : nullptr;
    m_ListCellsRect = RectOf(m_Cells.get());
    m_UnuseCells.clear();
    m_VisiableCells.clear();
    // A window never starts at -1, so the next UpdateList cannot skip its work.
    m_LastPosition = -1;
    m_LastVisiableNum = 0;
    std::vector<ListCellView*> found;
    if (GameObject* c = m_Cells.get()) found = c->GetComponentsInChildren<ListCellView>(true);
    // Without a first row there is no template, and DynamicCell then returns null.
    m_DynamicCell = found.empty() ? nullptr : found.front()->gameObject();
    m_DynamicCellRect = RectOf(m_DynamicCell.get());
    int n = ComputeVisiableNum();
    for (ListCellView* cell : found) adopt(cell);
    for (int i = int(found.size()); i < n; ++i)
        if (ListCellView* cell = DynamicCell()) adopt(cell);
    connectScrollArea();
    Widget::InitView(args);
}

void ListView::connectScrollArea() {
    ScrollRect* area = GetComponent<ScrollRect>();
    // Only a scroll area that moves this list's cells is used, and a repeated init keeps the
    // listener it already has.
    if (!area || area->content() != m_ListCellsRect.get() || (m_ScrollArea == area && m_ScrollListener)) return;
    disconnectScrollArea();
    // The listener holds a handle, not a bare pointer, so an event that comes after the list is
    // gone does nothing.
    Handle<ListView> self(this);
    m_ScrollArea = area;
    m_ScrollListener = area->onValueChanged().AddListener([self](Vector2 pos) {
        if (ListView* list = self.get()) list->OnScrollChanged(pos);
    });
}

void ListView::disconnectScrollArea() {
    if (ScrollRect* area = m_ScrollArea.get(); area && m_ScrollListener) area->onValueChanged().RemoveListener(m_ScrollListener);
    m_ScrollArea.reset();
    m_ScrollListener = 0;
}

ListCellView* ListView::DynamicCell() {
    GameObject* original = m_DynamicCell.get();
    GameObject* cells = m_Cells.get();
    if (!original || !cells) return nullptr;
    GameObject* clone = Instantiate(*original, cells->transform());
    if (!clone) return nullptr;
    ++m_CreatedCells;
    clone->SetActive(false);
    Transform* t = clone->transform();
    t->setLocalPosition(Vector3::zero());
    if (RectTransform* rt = clone->rectTransform(); rt && m_DynamicCellRect) {
        rt->setOffsetMin(m_DynamicCellRect->offsetMin());
        rt->setOffsetMax(m_DynamicCellRect->offsetMax());
    }
    t->setLocalScale(Vector3::one());
    t->setLocalRotation(Quaternion::identity());
    return clone->GetComponent<ListCellView>();
}

float ListView::viewportLength() const {
    const RectTransform* rt = m_ListRect.get();
    if (!rt) return 0;
    Rect r = rt->rect();
    return axis() == 1 ? r.height : r.width;
}

float ListView::contentLength() const {
    // An empty list with spacing larger than its paddings would come out negative.
    return std::max(0.0f, m_StartPadding + (m_CellSize + m_CellSpacing) * float(m_DataSize) - m_CellSpacing + m_EndPadding);
}

// The row count is the whole cells that fit plus three, to cover rows cut off at the edges and the
// extra one UpdateList starts with. A viewport of 450 with cells of 100 gives 4 + 3 = 7. Spacing
// is left out of the division.
int ListView::ComputeVisiableNum() const {
    if (m_CellSize <= 0) return 3;
    return int(viewportLength() / m_CellSize) + 3;
}

// In a vertical list with cells of 100, spacing 10 and no padding, an offset of 250 gives int(250
// / 110) = row 2. An empty list gives -1, which UpdateList raises to 0.
int ListView::ComputeCurrentPosition() const {
    const RectTransform* cells = m_ListCellsRect.get();
    float p = 0;
    if (cells) p = axis() == 1 ? cells->anchoredPosition().y : cells->anchoredPosition().x;
    float step = m_CellSize + m_CellSpacing;
    int i = step > 0 ? int((p - m_StartPadding) / step) : 0;
    if (i < 0) i = 0;
    if (i >= m_DataSize) i = m_DataSize - 1;
    return i;
}

void ListView::UpdateExpand() {
    if (!m_ExpandMode) return;
    if (RectTransform* rt = m_ListRect.get()) rt->SetSizeWithCurrentAnchors(axis(), contentLength());
}

void ListView::UpdateCellsRect() {
    if (RectTransform* rt = m_ListCellsRect.get()) rt->SetSizeWithCurrentAnchors(axis(), contentLength());
}

// Sizes come first because in expand mode the window's row count depends on the list's new length.
// The window starts one row before the current position.
void ListView::UpdateList(bool forceUpdateCells) {
    UpdateExpand();
    UpdateCellsRect();
    int first = std::max(0, ComputeCurrentPosition() - 1);
    int n = ComputeVisiableNum();
    // A scroll that stays within the same row changes neither value, so no row is touched or
    // redrawn.
    if (forceUpdateCells || first != m_LastPosition || n != m_LastVisiableNum) {
        // Slot j stands for data row first + j. When first goes from 2 to 4 with 7 slots, rows 2
        // and 3 are released, rows 4 to 8 stay and rows 9 and 10 are filled in.
        m_Window.assign(size_t(n), nullptr);
        m_Release.clear();
        for (auto& h : m_VisiableCells) {
            ListCellView* cell = h.get();
            if (!cell) continue;
            int i = cell->index;
            if (i < 0 || i < first || i >= m_DataSize || i >= first + n || m_Window[size_t(i - first)])
                m_Release.push_back(cell);
            else
                m_Window[size_t(i - first)] = cell;
        }
        // Done after the loop because DeactiveCell erases from m_VisiableCells, which the loop is
        // walking.
        for (ListCellView* cell : m_Release) DeactiveCell(cell);
        // Rows destroyed under the list are forgotten.
        std::erase_if(m_VisiableCells, [](const Handle<ListCellView>& h) { return !h; });
        for (int j = 0; j < n; ++j) {
            int d = first + j;
            ListCellView* slot = m_Window[size_t(j)];
            if (d >= 0 && d < m_DataSize && !slot) {
                // A row that enters the window is drawn at once; one that stays is redrawn only on
                // a forced update.
                if (ListCellView* cell = ActiveCell(d)) cell->DrawCell(handle, d);
            } else if (slot && forceUpdateCells) {
                slot->DrawCell(handle, slot->index);
            }
        }
    }
    m_LastPosition = first;
    m_LastVisiableNum = n;
    SetDefaultSiblingIndex(m_DefaultSiblingIndex);
}

ListCellView* ListView::ActiveCell(int index) {
    std::erase_if(m_UnuseCells, [](const Handle<ListCellView>& h) { return !h; });
    if (m_UnuseCells.empty()) {
        ListCellView* made = DynamicCell();
        if (!made) return nullptr;
        adopt(made);
    }
    // Taken from the front while released rows join at the back, so the row idle longest is reused
    // first.
    ListCellView* cell = m_UnuseCells.front().get();
    m_UnuseCells.erase(m_UnuseCells.begin());
    cell->index = index;
    m_VisiableCells.emplace_back(cell);
    float step = (m_CellSize + m_CellSpacing) * float(index);
    // Vertical rows go downwards: row 3 with cells of 100 and spacing 10 sits at y = -330.
    Vector3 at = axis() == 1 ? Vector3{0, -step, 0} : Vector3{step, 0, 0};
    cell->transform()->setLocalPosition(at);
    cell->gameObject()->SetActive(true);
    return cell;
}

void ListView::DeactiveCell(ListCellView* cell) {
    if (!cell) return;
    cell->index = -1;
    std::erase_if(m_VisiableCells, [cell](const Handle<ListCellView>& h) { return h.get() == cell; });
    cell->Close();
    m_UnuseCells.emplace_back(cell);
}

void ListView::SetDataSize(int num) {
    if (num < 0) num = 0;
    m_RealDataSize = num;
    if (m_GridItemMode) {
        // A grid needs a positive item count; one item a row is what an unset count means.
        int per = std::max(1, m_CellItemCount);
        // Rounds up so that a part-filled row counts: 7 entries at 3 a row make 2 + 1 = 3 rows.
        m_DataSize = num / per + (num % per > 0 ? 1 : 0);
    } else {
        m_DataSize = num;
    }
    UpdateList(true);
}

// With 10 rows of 100, no padding and a viewport of 400 there is room for 600, so index 3 gives 1
// - 300 / 600 = 0.5. From index 6 on the value stays at 0, the end.
float ListView::ScrollValueFor(int index) const {
    float room = contentLength() - viewportLength();
    // A list that fits its viewport has nowhere to scroll: it stays at the start.
    float ratio = room > 0 ? Clamp01((m_StartPadding + (m_CellSize + m_CellSpacing) * float(index)) / room) : 0.0f;
    return 1.0f - ratio;
}

void ListView::ScrollTo(int index) {
    Scrollbar* bar = m_ScrollBar.get(this);
    if (!bar) return;
    bar->setValue(ScrollValueFor(index));
    // Until the first scroll event the target is remembered, so that OnScrollChanged can apply it
    // again.
    if (!initList) lastScrollToPos = index;
}

void ListView::OnScrollChanged(Vector2) {
    if (!initList) {
        // Set before ScrollTo, so that a scroll event raised by moving the bar does not repeat
        // this step.
        initList = true;
        ScrollTo(lastScrollToPos);
    }
    UpdateList(false);
}

ListCellView* ListView::inUse(int index) const {
    for (auto& h : m_VisiableCells)
        if (ListCellView* c = h.get(); c && c->index == index) return c;
    return nullptr;
}

GameObject* ListView::GetCellObject(int index) const {
    if (!m_GridItemMode) {
        ListCellView* c = inUse(index);
        return c ? c->gameObject() : nullptr;
    }
    int per = std::max(1, m_CellItemCount);
    // With 3 items a row, index 7 gives (8 + 2) / 3 = 3, so the row object is number 2 and the
    // item is 7 - 6 = 1.
    int row = (index + 1 + per - 1) / per;  // ceil((index + 1) / per)
    ListCellView* c = inUse(row - 1);
    if (!c) return nullptr;
    int k = index - (row - 1) * per;
    if (k < 0 || k >= int(c->m_CellItems.size())) return nullptr;
    ListCellItemView* item = c->m_CellItems[size_t(k)].get();
    return item ? item->gameObject() : nullptr;
}

void ListView::SetSiblingIndex(int cellIndex, int index) {
    if (ListCellView* c = inUse(cellIndex)) c->transform()->SetSiblingIndex(index);
}

void ListView::SetLastSiblingIndex(int index) {
    if (ListCellView* c = inUse(index)) c->transform()->SetAsLastSibling();
}

// UpdateList applies the stored index again each time, so an order set through SetSiblingIndex or
// SetLastSiblingIndex lasts only until the next update.
void ListView::SetDefaultSiblingIndex(int defaultIndex) {
    m_DefaultSiblingIndex = defaultIndex;
    for (auto& h : m_UnuseCells)
        if (ListCellView* c = h.get()) c->transform()->SetSiblingIndex(defaultIndex);
    for (auto& h : m_VisiableCells)
        if (ListCellView* c = h.get()) c->transform()->SetSiblingIndex(defaultIndex);
}

// Undoes expand mode's resizing; before the first init there is no recorded size to go back to.
void ListView::restoreSize() {
    if (RectTransform* rt = m_ListRect.get(); rt && m_Inited) {
        rt->SetSizeWithCurrentAnchors(0, m_ListRectOriginSize.x);
        rt->SetSizeWithCurrentAnchors(1, m_ListRectOriginSize.y);
    }
}

void ListView::CloseView() {
    restoreSize();
    for (auto& h : m_UnuseCells)
        if (ListCellView* c = h.get()) c->Close();
    for (auto& h : m_VisiableCells)
        if (ListCellView* c = h.get()) c->Close();
    Widget::CloseView();
}

void ListView::DestroyView() {
    restoreSize();
    for (auto& h : m_UnuseCells)
        if (ListCellView* c = h.get()) c->Destroy();
    for (auto& h : m_VisiableCells)
        if (ListCellView* c = h.get()) c->Destroy();
    m_UnuseCells.clear();
    m_VisiableCells.clear();
    m_LastPosition = -1;
    disconnectScrollArea();
    Widget::DestroyView();
}

}  // namespace bv::fw
