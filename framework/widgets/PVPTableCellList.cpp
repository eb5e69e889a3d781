/*
 * Collects the cells under a row, starts them, and passes draw, close and destroy calls on to
 * them. Cells are held by handle and checked before each use, so one that has gone is skipped. An
 * inactive row finishes its init at once instead of waiting for its cells.
 */
#include "framework/widgets/PVPTableCellList.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

void PVPTableCellList::ActivateCells() {
    for (auto& h : cellViews)
        if (PVPTableCell* c = h.get(); c && !c->gameObject()->activeSelf()) c->gameObject()->SetActive(true);
}

void PVPTableCellList::InitView(const ViewArgs&) {
    MakeScriptObject();
    // Cells known from an earlier init are switched on first, because the search below takes in
    // active objects.
    ActivateCells();
    cellViews.clear();
    for (PVPTableCell* c : gameObject()->GetComponentsInChildren<PVPTableCell>()) {
        cellViews.emplace_back(c);
        c->InitView({});
    }
    if (gameObject()->activeInHierarchy())
        StartTask(this, FinishWhenCellsInited());
    else
        FinishInit();
}

Task PVPTableCellList::FinishWhenCellsInited() {
    while (true) {
        int pending = 0;
        for (View* v : gameObject()->GetComponentsInChildren<View>(true))
            if (!v->isInited()) ++pending;
        // The search includes this row, which stays uninitialised until FinishInit below, so
        // waiting for zero would never end.
        if (pending <= 1) break;  // the row itself
        co_await EndOfFrame{};
    }
    FinishInit();
}

void PVPTableCellList::ReopenView() { ActivateCells(); }

void PVPTableCellList::CloseView() {
    for (auto& h : cellViews)
        if (PVPTableCell* c = h.get()) c->CloseView();
    CallScript("CloseView");
}

void PVPTableCellList::DestroyView() {
    for (auto& h : cellViews)
        if (PVPTableCell* c = h.get()) c->DestroyView();
    TableScriptView::DestroyView();
}

void PVPTableCellList::DrawCell(int listHandle, int cellIndex, int cardIndex, const std::vector<GameObject*>& objects) {
    // An index outside the collected cells is ignored, so a row may hold fewer than four.
    if (cellIndex < 0 || size_t(cellIndex) >= cellViews.size()) return;
    if (PVPTableCell* c = cellViews[size_t(cellIndex)].get()) c->DrawCell(listHandle, cardIndex, objects);
}

}  // namespace bv::fw
