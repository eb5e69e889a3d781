#pragma once
// Tweens the blur filter's shared radius. Every frame writes it whether or not a filter is set;
// the completion writes it only when CameraBlur is set.
#include "engine/ui/ChildReference.h"
#include "framework/tween/CameraBlur.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenBlur : public ValueTween<float> {
public:
    std::string_view typeName() const override { return "UITweenBlur"; }
    ChildReference<bv::fw::CameraBlur> CameraBlur;

    void OnComplete() override {
        if (loopType == 0) curPos = to;
        if (CameraBlur.get(this)) Apply();
        TweenBase::OnComplete();
    }

protected:
    void Apply() override { bv::fw::CameraBlur::blurRadius = curPos; }
};

}  // namespace bv::fw
