#pragma once
// Tweens a canvas group's alpha, when one is set.
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenFade : public ValueTween<float> {
public:
    std::string_view typeName() const override { return "UITweenFade"; }
    ChildReference<CanvasGroup> canvasGroup;

protected:
    void Apply() override {
        if (CanvasGroup* g = canvasGroup.get(this)) g->setAlpha(curPos);
    }
};

}  // namespace bv::fw
