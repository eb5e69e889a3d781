#pragma once
// One row of a PVPTableView: four PVPTableCell children drawn for consecutive cards. It finishes
// its init once its cells have finished theirs.
#include <string_view>
#include <vector>

#include "framework/widgets/PVPTableCell.h"
#include "framework/widgets/TableScriptView.h"

namespace bv::fw {

class PVPTableCellList : public TableScriptView {
public:
    PVPTableCellList() = default;
    std::string_view typeName() const override { return "PVPTableCellList"; }

    void InitView(const ViewArgs& args) override;
    void CloseView() override;
    void DestroyView() override;
    void ReopenView() override;
    void DrawCell(int listHandle, int cellIndex, int cardIndex, const std::vector<GameObject*>& objects);

    std::vector<Handle<PVPTableCell>> cellViews;

private:
    Task FinishWhenCellsInited();
    void ActivateCells();
};

}  // namespace bv::fw
