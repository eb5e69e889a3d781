#pragma once
// One row object of a ListView, reused for whichever data row the list gives it (index, -1 while
// idle). In grid mode it holds a fixed number of items and draws the data entries of its row.
#include <string>
#include <string_view>
#include <vector>

#include "framework/ui/Widget.h"
#include "framework/widgets/ListCellItemView.h"

namespace bv::fw {

class ListView;

class ListCellView : public Widget {
public:
    ListCellView() = default;
    std::string_view typeName() const override { return "ListCellView"; }

    void InitView(const ViewArgs& args) override;
    void OnInitViewStart(const ViewArgs& args) override;
    void CloseView() override;
    void DestroyView() override;

    void DrawCell(int listHandle, int index);
    // How often this row was drawn; tests and tools read it.
    uint32_t drawCount() const { return m_DrawCount; }

    std::string m_MediatorAlias;
    int index = -1;
    int itemCount = 0;
    bool itemMode = false;
    Handle<ListView> listView;
    std::vector<Handle<ListCellItemView>> m_CellItems;

private:
    uint32_t m_DrawCount = 0;
};

}  // namespace bv::fw
