#pragma once
// A character running from `from` to `to`: the main move, a stepping hip drop and a sideways
// sway, three engine tweens. On completion the step and sway settle back upright in 0.1 s.
#include "engine/tweening/Tweens.h"
#include "framework/tween/TweenBase.h"

namespace bv::fw {

class TweenHumanRun : public TweenBase {
public:
    std::string_view typeName() const override { return "TweenHumanRun"; }
    Vector3 from{};
    Vector3 to{};
    float legLength = 2;
    float stepAngle = 45;
    float stepDuration = 0.2f;
    float rotAngle = 4;
    float rotDuration = 0.4f;

    Vector3 curPos{};
    float curStepAngle = 0;
    float curRotAngle = 0;
    Tweener rotTweener;
    Tweener stepTweener;
    float initY = 0;

    void InitTween() override;
    void OnComplete() override;
    void Play() override;
    void Pause() override;
    void Restart() override;
    void TogglePause() override;
    void PlayBackwards() override;
    void Update() override;
    void OnTweenDestroyed() override;

protected:
    void StartUp() override;

private:
    void applyPose(bool sway, bool step);
    template <class F>
    void eachActive(F&& fn);
};

}  // namespace bv::fw
