#pragma once
// The value-tween pattern shared by most tween components: the engine tween animates curPos from
// `from` to `to`; the component writes curPos to its property every frame while the tween plays,
// and once more on completion (snapped to `to` first when the loops restart).
#include "engine/tweening/Tweens.h"
#include "framework/tween/TweenBase.h"

namespace bv::fw {

template <class V>
class ValueTween : public TweenBase {
public:
    V from{};
    V to{};
    V curPos{};

    void InitTween() override {
        if (tweener.IsActive()) tweener.Kill();
        curPos = from;
        tweener = MakeTween();
        ApplyTiming(tweener);
        OnInitTween();
    }
    void Update() override {
        if (IsActiveAndPlaying()) Apply();
    }
    void OnComplete() override {
        if (loopType == 0) curPos = to;
        Apply();
        TweenBase::OnComplete();
    }

protected:
    // Writes curPos to the animated property.
    virtual void Apply() = 0;
    virtual void OnInitTween() {}

    Tweener MakeTween() {
        if constexpr (std::is_same_v<V, float>) {
            return Tweens::To(&curPos, to, duration, this);
        } else {
            // The component owns curPos; the engine never calls these once it is destroyed.
            return Tweens::To([this] { return curPos; }, [this](V v) { curPos = v; }, to, duration, this);
        }
    }
};

}  // namespace bv::fw
