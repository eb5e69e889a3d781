/*
 * Draws one list row, either through the list's script or, in grid mode, by giving its share of
 * the data to its item views. InitView copies the grid settings from the list, so listView has to
 * be set before it runs; drawing, closing and destroying then branch on that copy.
 */
#include "framework/widgets/ListCellView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "framework/widgets/ListView.h"

namespace bv::fw {

void ListCellView::InitView(const ViewArgs& args) {
    if (ListView* list = listView.get()) {
        itemCount = list->m_CellItemCount;
        itemMode = list->m_GridItemMode;
    }
    m_CellItems.clear();
    for (ListCellItemView* item : gameObject()->GetComponentsInChildren<ListCellItemView>(true)) {
        m_CellItems.emplace_back(item);
        item->gameObject()->SetActive(false);
        item->Init();
    }
    Widget::InitView(args);
}

void ListCellView::OnInitViewStart(const ViewArgs&) { CallScript("InitView", gameObject(), m_MediatorAlias, handle); }

void ListCellView::DrawCell(int listHandle, int row) {
    ++m_DrawCount;
    ListView* list = listView.get();
    if (itemMode) {
        int realSize = list ? list->m_RealDataSize : 0;
        // The last row may be short: with 3 items a row and 7 entries, row 2 shows min(3, 7 - 6) =
        // 1 item, entry 6.
        int shown = std::min(itemCount, realSize - row * itemCount);
        int items = int(m_CellItems.size());
        for (int k = 0; k < shown && k < items; ++k) {
            if (ListCellItemView* item = m_CellItems[size_t(k)].get()) {
                item->gameObject()->SetActive(true);
                item->DrawCell(listHandle, row * itemCount + k);
            }
        }
        // A reused row may still show items from a fuller one, so those past the end are closed.
        for (int k = std::max(shown, 0); k < itemCount && k < items; ++k)
            if (ListCellItemView* item = m_CellItems[size_t(k)].get()) item->Close();
        return;
    }
    if (listHandle <= 0 || handle <= 0) return;
    if (LuaManager* lua = Lua()) lua->CallObjectFunction(listHandle, "DrawCell", handle, row);
}

void ListCellView::CloseView() {
    if (itemMode)
        for (auto& h : m_CellItems)
            if (ListCellItemView* item = h.get()) item->Close();
    Widget::CloseView();
}

void ListCellView::DestroyView() {
    if (itemMode)
        for (auto& h : m_CellItems)
            if (ListCellItemView* item = h.get()) item->Destroy();
    Widget::DestroyView();
}

}  // namespace bv::fw
