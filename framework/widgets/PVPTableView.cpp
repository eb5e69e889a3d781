/*
 * Sizes a card table, builds its rows from a template and has the script draw them. Awake must
 * come first, as it puts the template at the front of cellList and finds the rectangle that
 * setHeight resizes. SetData does the first build and ends by opening the view, while ResetData
 * adjusts the existing rows to a new count and ends in ShowCard. cellCount holds cards and
 * cellListCount holds rows, and the difference between old and new row counts decides what
 * ResetData adds or drops.
 */
#include "framework/widgets/PVPTableView.h"

#include "engine/content/ObjectTemplate.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutRebuilder.h"

namespace bv::fw {

PVPTableCellList* PVPTableView::templateRow() const {
    Transform* t = dynamicCellList.get(this);
    return t ? t->gameObject()->GetComponent<PVPTableCellList>() : nullptr;
}

void PVPTableView::Awake() {
    cellList.clear();
    if (PVPTableCellList* row = templateRow()) cellList.emplace_back(row);
    dynamicCellRect = gameObject()->rectTransform();
    Init();
}

void PVPTableView::OnInitViewEnd(const ViewArgs& args) {
    CallScript("InitView", gameObject(), int(dataType));
    Widget::OnInitViewEnd(args);
}

void PVPTableView::setHeight(int rows, float cantUseExtra) {
    RectTransform* rt = dynamicCellRect.get();
    if (!rt) return;
    float h = m_StartPadding + (cellListSize + m_CellSpacing) * float(rows) + m_EndPadding;
    // The sum above counts one gap per row, one more than lies between rows, so a CanUse table
    // takes the last one off. With 3 rows of 100, spacing 5 and paddings of 10, the height is 335
    // - 5 = 330. A CantUse table keeps that gap and adds the extra, giving 485 for 150.
    h += dataType == TableDataType::CantUse ? cantUseExtra : -m_CellSpacing;
    rt->SetSizeWithCurrentAnchors(1, h);
}

PVPTableCellList* PVPTableView::cloneRow(int position) {
    PVPTableCellList* original = templateRow();
    if (!original) return nullptr;
    GameObject* go = Instantiate(*original->gameObject(), transform());
    if (!go) return nullptr;
    go->SetActive(true);
    RectTransform* src = original->gameObject()->rectTransform();
    if (RectTransform* rt = go->rectTransform(); rt && src) {
        rt->setOffsetMin(src->offsetMin());
        rt->setOffsetMax(src->offsetMax());
    }
    // Rows are placed downwards from the template's present position: with size 100 and spacing 5,
    // position 2 lies 210 below it.
    Vector3 at = original->transform()->localPosition() + Vector3{0, -(cellListSize + m_CellSpacing) * float(position), 0};
    go->transform()->setLocalPosition(at);
    go->transform()->setLocalScale(Vector3::one());
    go->transform()->setLocalRotation(Quaternion::identity());
    PVPTableCellList* row = go->GetComponent<PVPTableCellList>();
    if (!row) return nullptr;
    cellList.emplace_back(row);
    row->InitView({});
    return row;
}

void PVPTableView::applySiblingOrder() {
    int rows = int(cellList.size());
    for (int j = 0; j < rows; ++j) {
        PVPTableCellList* row = cellList[size_t(j)].get();
        if (!row) continue;
        // Earlier rows get higher sibling indices. Three rows ask for 3, 2, 1 in a CanUse table,
        // which leaves 0 for the header, and for 2, 1, 0 in a CantUse table.
        row->transform()->SetSiblingIndex(dataType == TableDataType::CanUse ? rows - j : rows - 1 - j);
    }
    if (dataType == TableDataType::CanUse)
        if (Transform* header = canUseItem.get(this)) header->SetSiblingIndex(0);
}

void PVPTableView::hideEmpty() {
    for (auto& h : cellList)
        if (PVPTableCellList* row = h.get()) row->gameObject()->SetActive(false);
    if (dataType == TableDataType::CantUse) {
        if (Transform* header = canUseItem.get(this)) header->gameObject()->SetActive(false);
        gameObject()->SetActive(false);
    }
}

void PVPTableView::SetData(int dataCount) {
    // A negative count is treated as an empty table.
    cellCount = std::max(0, dataCount);
    int rows = RowsFor(cellCount);
    cellListCount = rows;
    PVPTableCellList* first = templateRow();
    if (rows <= 0) {
        if (first) first->gameObject()->SetActive(false);
        if (dataType == TableDataType::CantUse) {
            if (Transform* header = canUseItem.get(this)) header->gameObject()->SetActive(false);
            gameObject()->SetActive(false);
        }
        return;
    }
    setHeight(rows, 150);
    if (first) {
        first->InitView({});
        Vector3 p = first->transform()->localPosition();
        // The template takes the start padding before any row is cloned, so the clones, placed
        // relative to it, are shifted as well.
        first->transform()->setLocalPosition({p.x, p.y - m_StartPadding, p.z});
    }
    // Starts at 1 because the template itself is row 0: 5 cards need 2 rows and so one clone.
    for (int i = 1; i < rows; ++i) cloneRow(i);
    applySiblingOrder();
    OpenView({});
}

void PVPTableView::ResetData(int dataCount) {
    int oldRows = cellListCount;
    cellCount = std::max(0, dataCount);
    int rows = RowsFor(cellCount);
    cellListCount = rows;
    if (rows <= 0) {
        hideEmpty();
        return;
    }
    for (auto& h : cellList)
        if (PVPTableCellList* row = h.get()) {
            row->gameObject()->SetActive(true);
            row->ReopenView();
        }
    // Going from 2 rows to 4 clones positions 2 and 3. Going from 4 to 2 makes d negative, so only
    // the second loop runs, and it drops rows from the back to keep the template at the front.
    int d = rows - oldRows;
    for (int i = 0; i < d; ++i) cloneRow(oldRows + i);
    for (int i = 0; i < -d && !cellList.empty(); ++i) {
        if (PVPTableCellList* row = cellList.back().get()) row->gameObject()->SetActive(false);
        cellList.pop_back();
    }
    if (d != 0) setHeight(rows, 130);
    applySiblingOrder();
    if (Transform* parent = transform()->parent())
        if (auto* rt = dynamic_cast<RectTransform*>(parent)) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    ShowCard();
}

void PVPTableView::ShowCard() {
    int k = 0;
    for (auto& h : cellList) {
        PVPTableCellList* row = h.get();
        if (!row) continue;
        for (auto& c : row->cellViews)
            if (PVPTableCell* cell = c.get(); cell && k < cellCount) {
                allCellGameobejctList.emplace_back(cell->gameObject());
                ++k;
            }
    }
    // The list is completed before any cell is drawn, so every script call in this pass receives
    // the same objects.
    std::vector<GameObject*> objects;
    for (auto& h : allCellGameobejctList)
        if (GameObject* go = h.get()) objects.push_back(go);
    k = 0;
    for (auto& h : cellList) {
        PVPTableCellList* row = h.get();
        if (!row) continue;
        // Cells past the last card get -1: with 6 cards the second row draws 4, 5, -1, -1.
        for (int c = 0; c < kCellsPerRow; ++c, ++k) row->DrawCell(handle, c, k < cellCount ? k : -1, objects);
    }
}

void PVPTableView::CloseTable() {
    for (size_t i = 0; i < cellList.size(); ++i) {
        PVPTableCellList* row = cellList[i].get();
        if (!row) continue;
        row->DestroyView();
        // The first row's object is kept because it is the template; only its view is destroyed.
        if (i > 0) Object::Destroy(row->gameObject());
    }
    if (!cellList.empty()) cellList.resize(1);
    cellCount = cellListCount = 0;
    CallScript("DestroyView");
}

}  // namespace bv::fw
