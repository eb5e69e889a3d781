#pragma once
// The passport screen's level item in a recycling scroll view: like DynamicScrollViewItem, one
// shared script callback gets (the item, data index) whenever the view shows an index.
#include <optional>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/IRecyclingScrollItem.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class PassportLevelItem : public Behaviour, public IRecyclingScrollItem {
public:
    PassportLevelItem() = default;
    std::string_view typeName() const override { return "PassportLevelItem"; }

    // Releases an earlier callback first.
    static void SetOnUpdateItemCallback(LuaCallback callback);
    static void RemoveOnUpdateItemCallback();
    static bool hasOnUpdateItemCallback() { return onUpdateItemCallback.IsValid(); }

    void onUpdateItem(int index) override;

    static LuaCallback onUpdateItemCallback;
};

}  // namespace bv::fw
