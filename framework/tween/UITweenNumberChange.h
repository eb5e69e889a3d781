#pragma once
// Counts a text from `from` to `to`: whole numbers while running, the exact value at the end. The
// step callback hears each change of the shown whole number (once per change, not per number
// passed: 3.9 to 6.1 in one frame is one call with 6).
#include "engine/ui/Text.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class UITweenNumberChange : public ValueTween<float> {
public:
    std::string_view typeName() const override { return "UITweenNumberChange"; }
    ChildReference<Text> m_Text;
    int32_t lastPos = 0;
    TweenLuaCallback onStepComplete;
    std::vector<TweenLuaCallback> readyToReleaseStepCallback;

    void InitTween() override;
    void OnComplete() override;
    void OnTweenDestroyed() override;
    void SetOnStepComplete(TweenLuaCallback callback);
    void RemoveOnStepComplete();
    // "100" for 100.0, "2.5" for 2.5: up to seven significant digits.
    static std::string GeneralForm(float value);

protected:
    void Apply() override;
};

}  // namespace bv::fw
