#include "framework/widgets/DynamicScrollViewItem.h"

namespace bv::fw {

LuaCallback DynamicScrollViewItem::onUpdateItemCallback;

void DynamicScrollViewItem::SetOnUpdateItemCallback(LuaCallback callback) {
    onUpdateItemCallback.Release();
    onUpdateItemCallback = std::move(callback);
}

void DynamicScrollViewItem::RemoveOnUpdateItemCallback() { onUpdateItemCallback.Release(); }

void DynamicScrollViewItem::onUpdateItem(int index) {
    if (!onUpdateItemCallback.IsValid()) return;
    // A copy: the script may replace the callback while it runs.
    LuaCallback call = onUpdateItemCallback;
    call.Call(this, index);
}

}  // namespace bv::fw
