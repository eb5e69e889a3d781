#pragma once
// One item of a grid-mode list row. It is drawn by the list's script: "DrawCell"(item handle,
// data index) on the list's script object.
#include <string>
#include <string_view>

#include "framework/ui/Widget.h"

namespace bv::fw {

class ListCellItemView : public Widget {
public:
    ListCellItemView() = default;
    std::string_view typeName() const override { return "ListCellItemView"; }

    void DrawCell(int listHandle, int index);
    void OnInitViewStart(const ViewArgs& args) override;

    std::string m_MediatorAlias;
};

}  // namespace bv::fw
