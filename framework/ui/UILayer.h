#pragma once
// Keeps a nested canvas sorted just above the panel (or the enclosing layer) that contains it.
#include "engine/core/Behaviour.h"

namespace bv {
class Canvas;
}

namespace bv::fw {

class UILayer : public Behaviour {
public:
    static constexpr int kSortingLayerId = 5;

    std::string_view typeName() const override { return "UILayer"; }
    void Awake() override;
    void OnEnable() override;

    void SetOrder(int baseOrder);
    void SetOrderDefault();
    int currentOrder() const;

    int relativeOrder = 1;
    bool autoSet = false;
    bool followUILayer = false;
    Handle<Canvas> canvas;
};

}  // namespace bv::fw
