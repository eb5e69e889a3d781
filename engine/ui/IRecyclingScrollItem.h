#pragma once
// The hook a recycling scroll view calls on a component of each visible item object when that
// object is (re)used to show data index `index`.
namespace bv {

class IRecyclingScrollItem {
public:
    virtual ~IRecyclingScrollItem() = default;
    virtual void onUpdateItem(int index) = 0;
};

}  // namespace bv
