#pragma once
// The game's button: shows one label per state (normal, highlighted, pressed, disabled), tints
// every active graphic under it by state with a cross-fade on unscaled time, plays a click sound
// through the sound manager and a short press animation. The tint multiplies each graphic's own
// colour (taken when the graphic is first tinted), so coloured art keeps its colours.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/anim/Animation.h"
#include "engine/task/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/Text.h"

namespace bv::fw {

class NButton : public Button {
public:
    NButton() = default;
    std::string_view typeName() const override { return "NButton"; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnEnable() override;

    bool isPress() const { return m_isPress; }
    Color currentTint() const { return m_Tint; }
    Animation* animation() const;

    ChildReference<bv::Text> NormalText, HighlightedText, PressedText, DisabledText;
    std::string audioName;
    std::string animationClip;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

protected:
    void DoStateTransition(SelectionState state) override;

private:
    Task PressRelease();
    Task Fade(Color from, Color to, float duration);
    void ApplyTint(Color tint);

    mutable Handle<Animation> m_animation;
    bool m_isPress = false;
    Color m_Tint = Color::white();
    TaskHandle m_FadeTask;
    std::unordered_map<uint64_t, Color> m_BaseColors;  // graphic id -> its own colour
};

}  // namespace bv::fw
