#pragma once
// Shows only the first of its items whose object is active; later active items are made
// transparent, inactive ones are left alone.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/ChildReference.h"
#include "framework/widgets/PriorityVisibleItem.h"

namespace bv::fw {

class PriorityVisibleGroup : public Behaviour {
public:
    PriorityVisibleGroup() = default;
    std::string_view typeName() const override { return "PriorityVisibleGroup"; }

    void Awake() override;
    void UpdateVisible();

    // In priority order; paths from this object in templates.
    std::vector<ChildReference<PriorityVisibleItem>> Items;
};

}  // namespace bv::fw
