/*
 * Chains moves into one engine sequence that animates curPos, which Update copies to the
 * rectangle. AddSequences creates the sequence paused when none is active and appends one step for
 * each point; Play then runs it. Completion drops the handle, so the next AddSequences starts
 * afresh.
 */
#include "framework/tween/UITweenSequence.h"

namespace bv::fw {

void UITweenSequence::InitTween() {
    if (!sequence.IsActive()) {
        sequence = Tweens::Sequence();
        sequence.SetTarget(this);
        sequence.Pause();  // collects points until played
        Handle<UITweenSequence> self(this);
        // The handle is looked up when the sequence completes, so a component that is gone by then
        // is skipped.
        sequence.OnComplete([self] {
            if (UITweenSequence* s = self.get()) s->OnComplete();
        });
    }
    curPos = from;
}

void UITweenSequence::AddSequences(const std::vector<Vector3>& points, float pointDuration) {
    InitTween();
    for (const Vector3& p : points) {
        Tweener step = Tweens::To([this] { return curPos; }, [this](Vector3 v) { curPos = v; }, p, pointDuration, this);
        // Easing, delay and loops are read here, so they must be set before the points are added.
        step.SetEase(static_cast<Ease>(easeType)).SetDelay(delay).SetLoops(loop, static_cast<LoopType>(loopType));
        sequence.Append(step);
    }
}

void UITweenSequence::Play() { sequence.Play(); }

void UITweenSequence::Pause() {
    if (!sequence.IsActive()) return;
    if (RectTransform* t = m_Transform.get(this)) t->setAnchoredPosition3D(curPos);
    sequence.Pause();
}

void UITweenSequence::Update() {
    if (!sequence.IsActive()) return;
    if (RectTransform* t = m_Transform.get(this)) t->setAnchoredPosition3D(curPos);
}

void UITweenSequence::OnComplete() {
    if (RectTransform* t = m_Transform.get(this)) t->setAnchoredPosition3D(curPos);
    // Cleared before the script is called, so its callback can add points to a new sequence.
    sequence = TweenSequence();
    TweenLuaCallback call = onComplete;
    call.Call();
}

void UITweenSequence::StartUp() {
    if (!playOnEnable) return;
    InitTween();
    if (sequence.IsActive()) sequence.Restart(true);
    else sequence.Play();
}

void UITweenSequence::OnTweenDestroyed() {
    TweenBase::OnTweenDestroyed();
    sequence.Kill();
}

}  // namespace bv::fw
