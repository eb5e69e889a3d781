/*
 * Forwards draw requests to the table's script object, not the cell's own, naming itself by its
 * handle; a request is dropped if either handle is zero or negative.
 */
#include "framework/widgets/PVPTableCell.h"

#include "framework/core/Debugger.h"

namespace bv::fw {

void PVPTableCell::InitView(const ViewArgs&) {
    MakeScriptObject();
    FinishInit();
}

void PVPTableCell::ReopenView() {
    Debugger::LogDebug("TableReopen");
    CallScript("ReopenView");
}

void PVPTableCell::DrawCell(int listHandle, int index, const std::vector<GameObject*>& objects) {
    if (listHandle <= 0 || handle <= 0) return;
    if (LuaManager* lua = Lua()) lua->CallObjectFunction(listHandle, "DrawCell", handle, index, objects);
}

}  // namespace bv::fw
