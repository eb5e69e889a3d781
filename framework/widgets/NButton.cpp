/*
 * Layers labels, tints, sound and a press animation over the base button's pointer handling. State
 * changes go through DoStateTransition, which picks a label and starts a Fade, and ApplyTint
 * writes each step of it to the graphics. m_Tint records the last tint written, so a new
 * transition starts from what is on screen even when it cuts an earlier fade short.
 */
#include "framework/widgets/NButton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/audio/SoundManager.h"
#include "framework/core/App.h"

namespace bv::fw {

Animation* NButton::animation() const {
    if (!m_animation) m_animation = GetComponent<Animation>();
    return m_animation.get();
}

void NButton::OnPointerClick(PointerEventData& eventData) {
    // A click the button refuses (disabled) makes no sound either.
    bool clicks = IsActive() && IsInteractable();
    // Whether to sound was settled before this call, so a click that disables the button is still
    // heard.
    Button::OnPointerClick(eventData);
    if (!clicks || audioName.empty()) return;
    if (SoundManager* sound = App::soundManager()) sound->PlaySoundClip(audioName, "mp3");
}

void NButton::OnPointerDown(PointerEventData& eventData) {
    Button::OnPointerDown(eventData);
    m_isPress = true;
    Animation* anim = animation();
    if (anim && anim->isActiveAndEnabled()) {
        anim->Play(animationClip);
        StartTask(this, PressRelease());
    }
}

// Stops the clip 0.05 s into a press that is still held. A release within that time clears
// m_isPress, and the clip plays on.
Task NButton::PressRelease() {
    co_await WaitSeconds{0.05f};
    if (m_isPress)
        if (Animation* anim = animation()) anim->Stop();
}

void NButton::OnPointerUp(PointerEventData& eventData) {
    Button::OnPointerUp(eventData);
    m_isPress = false;
    Animation* anim = animation();
    if (anim && anim->isActiveAndEnabled()) {
        anim->Play(animationClip);
        // Starts the release at 0.05 s, the point where a held press was stopped, so the opening
        // of the clip is not played twice.
        if (AnimationState* s = anim->State(animationClip)) s->time = 0.05f;
    }
}

void NButton::OnEnable() {
    Button::OnEnable();
    DoStateTransition(currentSelectionState());
}

void NButton::DoStateTransition(SelectionState state) {
    bv::Text* normal = NormalText.get(this);
    bv::Text* highlighted = HighlightedText.get(this);
    bv::Text* pressed = PressedText.get(this);
    bv::Text* disabled = DisabledText.get(this);
    bv::Text* shown = nullptr;
    Color tint = Color::white();
    bool known = true;
    switch (state) {
        case SelectionState::Normal: shown = normal; tint = normalColor; break;
        // A state without its own label falls back to the normal one. An unknown state leaves the
        // labels as they are but still moves the tint to white.
        case SelectionState::Highlighted: shown = highlighted ? highlighted : normal; tint = highlightedColor; break;
        case SelectionState::Pressed: shown = pressed ? pressed : normal; tint = pressedColor; break;
        case SelectionState::Disabled: shown = disabled ? disabled : normal; tint = disabledColor; break;
        default: known = false; break;
    }
    if (known)
        for (bv::Text* label : {normal, highlighted, pressed, disabled})
            if (label) label->gameObject()->SetActive(label == shown);
    // Two fades running together would overwrite each other's tint every frame.
    if (m_FadeTask) StopTask(m_FadeTask);
    m_FadeTask = {};
    if (fadeDuration <= 0 || !gameObject()->activeInHierarchy()) {
        ApplyTint(tint);
        return;
    }
    m_FadeTask = StartTask(this, Fade(m_Tint, tint, fadeDuration));
}

Task NButton::Fade(Color from, Color to, float duration) {
    float t = 0;
    while (t < duration) {
        ApplyTint(Color::Lerp(from, to, t / duration));
        co_await NextFrame{};
        Engine* engine = Engine::current();
        // With no engine the step is the whole duration, so the loop ends after one pass. The
        // exact end tint is set after the loop, since t rarely lands on the duration.
        t += engine ? engine->time().unscaledDeltaTime : duration;
    }
    ApplyTint(to);
    m_FadeTask = {};
}

void NButton::ApplyTint(Color tint) {
    m_Tint = tint;
    for (Graphic* g : gameObject()->GetComponentsInChildren<Graphic>()) {
        ObjectRef r = g->ref();
        // try_emplace keeps the first colour seen, so tints do not compound: a 0.5 grey under a
        // 0.78 tint gives 0.39 however often it is applied. The key joins slot and generation so
        // that both must match.
        auto it = m_BaseColors.try_emplace(uint64_t(r.slot) << 32 | r.generation, g->color()).first;
        g->setColor(it->second * tint);
    }
}

}  // namespace bv::fw
