#pragma once
// An invisible area that runs an action when it is clicked (tap areas over art that is not a
// button).
#include <functional>
#include <string_view>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"
#include "framework/widgets/Touchable.h"

namespace bv::fw {

class Clickable : public Touchable, public IPointerClickHandler {
public:
    Clickable() = default;
    std::string_view typeName() const override { return "Clickable"; }

    void OnPointerClick(PointerEventData&) override {
        if (OnClick) OnClick();
    }

    std::function<void()> OnClick;
};

}  // namespace bv::fw
