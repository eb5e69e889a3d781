#pragma once
// The item component of a recycling scroll view: forwards the view's per-item hook to one script
// callback shared by every item, called with (the item, data index).
#include <optional>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/IRecyclingScrollItem.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class DynamicScrollViewItem : public Behaviour, public IRecyclingScrollItem {
public:
    DynamicScrollViewItem() = default;
    std::string_view typeName() const override { return "DynamicScrollViewItem"; }

    // Releases an earlier callback first.
    static void SetOnUpdateItemCallback(LuaCallback callback);
    static void RemoveOnUpdateItemCallback();
    static bool hasOnUpdateItemCallback() { return onUpdateItemCallback.IsValid(); }

    void onUpdateItem(int index) override;

    static LuaCallback onUpdateItemCallback;
};

}  // namespace bv::fw
