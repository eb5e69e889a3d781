/*
 * Hands an item's setup to its own script object, and its drawing to the list's script object,
 * which gets the item's handle.
 */
#include "framework/widgets/ListCellItemView.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

void ListCellItemView::OnInitViewStart(const ViewArgs&) { CallScript("InitView", gameObject(), m_MediatorAlias, handle); }

void ListCellItemView::DrawCell(int listHandle, int index) {
    if (listHandle <= 0 || handle <= 0) return;
    if (LuaManager* lua = Lua()) lua->CallObjectFunction(listHandle, "DrawCell", handle, index);
}

}  // namespace bv::fw
