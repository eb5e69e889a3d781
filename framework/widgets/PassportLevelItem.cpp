#include "framework/widgets/PassportLevelItem.h"

namespace bv::fw {

LuaCallback PassportLevelItem::onUpdateItemCallback;

void PassportLevelItem::SetOnUpdateItemCallback(LuaCallback callback) {
    onUpdateItemCallback.Release();
    onUpdateItemCallback = std::move(callback);
}

void PassportLevelItem::RemoveOnUpdateItemCallback() { onUpdateItemCallback.Release(); }

void PassportLevelItem::onUpdateItem(int index) {
    if (!onUpdateItemCallback.IsValid()) return;
    // A copy: the script may replace the callback while it runs.
    LuaCallback call = onUpdateItemCallback;
    call.Call(this, index);
}

}  // namespace bv::fw
