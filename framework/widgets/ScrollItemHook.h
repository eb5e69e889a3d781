#pragma once
// The item components of a recycling scroll view: each kind forwards the view's per-item hook to
// one script callback of its own, shared by every item of that kind, called with (the item, data
// index).
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/ui/IRecyclingScrollItem.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

template <class Item>
class ScrollItemHook : public Behaviour, public IRecyclingScrollItem {
public:
    // Releases an earlier callback first.
    static void SetOnUpdateItemCallback(LuaCallback callback) {
        onUpdateItemCallback.Release();
        onUpdateItemCallback = std::move(callback);
    }
    static void RemoveOnUpdateItemCallback() { onUpdateItemCallback.Release(); }
    static bool hasOnUpdateItemCallback() { return onUpdateItemCallback.IsValid(); }

    void onUpdateItem(int index) override {
        if (!onUpdateItemCallback.IsValid()) return;
        // A copy: the script may replace the callback while it runs.
        LuaCallback call = onUpdateItemCallback;
        call.Call(static_cast<Item*>(this), index);
    }

    static inline LuaCallback onUpdateItemCallback;

protected:
    ScrollItemHook() = default;
};

}  // namespace bv::fw
