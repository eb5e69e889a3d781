#pragma once
// TweenRotation written to a UI rectangle (set in the template or by a script).
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/TweenRotation.h"

namespace bv::fw {

class UITweenRotation : public TweenRotation {
public:
    std::string_view typeName() const override { return "UITweenRotation"; }
    ChildReference<RectTransform> m_Transform;

    void OnComplete() override {
        if (loopType == 0) curPos = to;
        Apply();
        TweenLuaCallback call = onComplete;
        call.Call();
    }

protected:
    void Apply() override {
        if (RectTransform* t = m_Transform.get(this)) t->setLocalEulerAngles(curPos);
    }
};

}  // namespace bv::fw
