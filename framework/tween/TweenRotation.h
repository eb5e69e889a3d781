#pragma once
// Turns its object's local rotation through Euler angles (degrees) from `from` to `to`.
#include "engine/core/Transform.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class TweenRotation : public ValueTween<Vector3> {
public:
    std::string_view typeName() const override { return "TweenRotation"; }

protected:
    void Apply() override { transform()->setLocalEulerAngles(curPos); }
};

}  // namespace bv::fw
