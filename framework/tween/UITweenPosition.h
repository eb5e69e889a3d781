#pragma once
// Moves a UI element's anchored position. The element keeps its place during the delay; the
// completion calls the script back without releasing replaced callbacks (that waits for
// destruction).
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/TweenPosition.h"

namespace bv::fw {

class UITweenPosition : public TweenPosition {
public:
    std::string_view typeName() const override { return "UITweenPosition"; }
    ChildReference<RectTransform> m_Transform;
    float pass = 0;

    void Awake() override;
    void InitTween() override;
    void Update() override;
    void OnComplete() override;
};

}  // namespace bv::fw
