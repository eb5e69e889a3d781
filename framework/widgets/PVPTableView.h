#pragma once
// A card table: rows of four cells, the first row (on `dynamicCellList`) the template for the
// rest, grown and shrunk as the number of cards changes, every cell drawn by the table's script.
// A `CanUse` table carries a header object above its rows; an empty `CantUse` table hides.
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "framework/ui/Widget.h"
#include "framework/widgets/PVPTableCellList.h"

namespace bv::fw {

enum class TableDataType { CanUse = 0, CantUse = 1 };

class PVPTableView : public Widget {
public:
    static constexpr int kCellsPerRow = 4;

    PVPTableView() = default;
    std::string_view typeName() const override { return "PVPTableView"; }

    void Awake() override;
    void OnInitViewEnd(const ViewArgs& args) override;
    void ReopenView() override { CallScript("ReopenView"); }

    void SetData(int dataCount);
    void ResetData(int dataCount);
    void ShowCard();
    void CloseTable();

    int rowCount() const { return cellListCount; }
    const std::vector<Handle<PVPTableCellList>>& rows() const { return cellList; }
    const std::vector<Handle<GameObject>>& cellObjects() const { return allCellGameobejctList; }

    TableDataType dataType = TableDataType::CanUse;
    ChildReference<Transform> dynamicCellList;
    float cellListSize = 100;
    float m_CellSpacing = 0;
    float m_StartPadding = 0;
    float m_EndPadding = 0;
    ChildReference<Transform> canUseItem;

private:
    static int RowsFor(int cards) { return cards / kCellsPerRow + (cards % kCellsPerRow > 0 ? 1 : 0); }
    PVPTableCellList* templateRow() const;
    void setHeight(int rows, float cantUseExtra);
    PVPTableCellList* cloneRow(int position);
    void applySiblingOrder();
    void hideEmpty();

    Handle<RectTransform> dynamicCellRect;
    std::vector<Handle<PVPTableCellList>> cellList;
    std::vector<Handle<GameObject>> allCellGameobejctList;
    int cellCount = 0;
    int cellListCount = 0;
};

}  // namespace bv::fw
