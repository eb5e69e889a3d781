#pragma once
// One card place of a PVPTableView row. The table's script draws it: "DrawCell"(cell handle,
// card index or -1, the table's cell objects).
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/widgets/TableScriptView.h"

namespace bv::fw {

class PVPTableCell : public TableScriptView {
public:
    PVPTableCell() = default;
    std::string_view typeName() const override { return "PVPTableCell"; }

    void InitView(const ViewArgs& args) override;
    void ReopenView() override;
    void DrawCell(int listHandle, int index, const std::vector<GameObject*>& objects);
};

}  // namespace bv::fw
