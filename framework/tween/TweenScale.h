#pragma once
// Scales its object locally from `from` to `to`.
#include "engine/core/Transform.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class TweenScale : public ValueTween<Vector3> {
public:
    TweenScale() { curPos = Vector3::one(); }
    std::string_view typeName() const override { return "TweenScale"; }

protected:
    void Apply() override { transform()->setLocalScale(curPos); }
};

}  // namespace bv::fw
