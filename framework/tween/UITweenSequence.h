#pragma once
// Moves a UI element's anchored position through a chain of points. Points are collected by
// AddSequences until the sequence is played; after completion (or ClearSequence) the next
// AddSequences starts a new sequence.
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/tweening/Tweens.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/TweenBase.h"

namespace bv::fw {

class UITweenSequence : public TweenBase {
public:
    std::string_view typeName() const override { return "UITweenSequence"; }
    ChildReference<RectTransform> m_Transform;
    Vector3 from{};
    std::vector<Vector3> tos;
    TweenSequence sequence;
    Vector3 curPos{};

    void InitTween() override;
    void AddSequences(const std::vector<Vector3>& points, float pointDuration);
    void ClearSequence() { sequence = TweenSequence(); }
    void Play() override;
    void Restart() override { Play(); }
    void Pause() override;
    void OnComplete() override;
    void Update() override;
    void OnTweenDestroyed() override;

protected:
    void StartUp() override;
};

}  // namespace bv::fw
