#pragma once
// The passport screen's level item in a recycling scroll view: like DynamicScrollViewItem, one
// shared script callback (its own) gets (the item, data index) whenever the view shows an index.
#include <string_view>

#include "framework/widgets/ScrollItemHook.h"

namespace bv::fw {

class PassportLevelItem : public ScrollItemHook<PassportLevelItem> {
public:
    PassportLevelItem() = default;
    std::string_view typeName() const override { return "PassportLevelItem"; }
};

}  // namespace bv::fw
