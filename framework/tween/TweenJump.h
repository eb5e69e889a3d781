#pragma once
// One jump of its object from `from` to `to` with the given height over `duration`, through the
// engine's jump sequence. Ease, delay and loops do not apply; the base Pause, TogglePause and
// PlayBackwards look at the (empty) main tween and so do nothing here.
#include "engine/tweening/Tweens.h"
#include "framework/tween/TweenBase.h"

namespace bv::fw {

class TweenJump : public TweenBase {
public:
    std::string_view typeName() const override { return "TweenJump"; }
    Vector3 from{};
    Vector3 to{};
    float height = 0;
    bool isGlobal = false;
    TweenSequence sequence;

    void InitTween() override;
    void Play() override;

protected:
    void StartUp() override;
};

}  // namespace bv::fw
