/*
 * The tween's setter stores each new value in curPos and reports a changed whole number to the
 * step callback, while Apply separately writes the truncated value to the text. OnComplete then
 * replaces that with the general form. Replaced or removed step callbacks wait in
 * readyToReleaseStepCallback until OnTweenDestroyed releases them.
 */
#include "framework/tween/UITweenNumberChange.h"

#include <cmath>
#include <cstdio>

namespace bv::fw {

std::string UITweenNumberChange::GeneralForm(float value) {
    char buf[32];
    // Beyond seven whole digits this turns to exponent form: 12345678 gives "1.234568e+07".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return buf;
}

void UITweenNumberChange::InitTween() {
    if (tweener.IsActive()) tweener.Kill();
    curPos = from;
    // Starting from the truncated `from` keeps the first number silent: from 3.9, no call comes
    // until 4 is reached.
    lastPos = static_cast<int32_t>(std::trunc(from));
    Handle<UITweenNumberChange> self(this);
    tweener = Tweens::To([this] { return curPos; },
                         [this](float x) {
                             curPos = x;
                             auto whole = static_cast<int32_t>(std::trunc(x));
                             if (whole == lastPos) return;
                             lastPos = whole;
                             // The call runs on a copy because the script may replace or remove
                             // onStepComplete from inside it.
                             TweenLuaCallback call = onStepComplete;
                             call.Call(whole);
                         },
                         to, duration, this);
    ApplyTiming(tweener);
}

void UITweenNumberChange::Apply() {
    if (Text* t = m_Text.get(this)) t->setText(std::to_string(static_cast<int64_t>(std::trunc(curPos))));
}

void UITweenNumberChange::OnComplete() {
    if (loopType == 0) curPos = to;
    if (Text* t = m_Text.get(this)) t->setText(GeneralForm(curPos));
    TweenBase::OnComplete();
}

void UITweenNumberChange::SetOnStepComplete(TweenLuaCallback callback) {
    if (onStepComplete.IsValid() || onStepComplete.super.isValid()) readyToReleaseStepCallback.push_back(onStepComplete);
    onStepComplete = std::move(callback);
}

void UITweenNumberChange::RemoveOnStepComplete() {
    if (onStepComplete.IsValid() || onStepComplete.super.isValid()) readyToReleaseStepCallback.push_back(onStepComplete);
    onStepComplete = TweenLuaCallback();
}

void UITweenNumberChange::OnTweenDestroyed() {
    for (TweenLuaCallback& cb : readyToReleaseStepCallback) cb.Release();
    readyToReleaseStepCallback.clear();
    onStepComplete.Release();
    TweenBase::OnTweenDestroyed();
}

}  // namespace bv::fw
