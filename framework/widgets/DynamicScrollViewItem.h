#pragma once
// The item component of a recycling scroll view: forwards the view's per-item hook to one script
// callback shared by every item, called with (the item, data index).
#include <string_view>

#include "framework/widgets/ScrollItemHook.h"

namespace bv::fw {

class DynamicScrollViewItem : public ScrollItemHook<DynamicScrollViewItem> {
public:
    DynamicScrollViewItem() = default;
    std::string_view typeName() const override { return "DynamicScrollViewItem"; }
};

}  // namespace bv::fw
