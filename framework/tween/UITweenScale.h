#pragma once
// TweenScale written to a UI rectangle, the object's own unless one is set.
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/TweenScale.h"

namespace bv::fw {

class UITweenScale : public TweenScale {
public:
    std::string_view typeName() const override { return "UITweenScale"; }
    ChildReference<RectTransform> m_Transform;

    void Awake() override {
        if (!m_Transform.get(this)) m_Transform.set(dynamic_cast<RectTransform*>(transform()));
    }
    void OnComplete() override {
        if (loopType == 0) curPos = to;
        Apply();
        TweenLuaCallback call = onComplete;
        call.Call();
    }

protected:
    void Apply() override {
        if (RectTransform* t = m_Transform.get(this)) t->setLocalScale(curPos);
    }
};

}  // namespace bv::fw
