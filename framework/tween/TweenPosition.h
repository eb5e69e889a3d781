#pragma once
// Moves its object from `from` to `to`, in world or local space.
#include "engine/core/Transform.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class TweenPosition : public ValueTween<Vector3> {
public:
    std::string_view typeName() const override { return "TweenPosition"; }
    bool isGlobal = false;

protected:
    void Apply() override {
        if (isGlobal) transform()->setPosition(curPos);
        else transform()->setLocalPosition(curPos);
    }
};

}  // namespace bv::fw
