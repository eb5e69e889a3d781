#pragma once
// Alpha and interaction switches for a whole UI subtree. Enabled groups combine from an object up
// to the root, stopping after a group that ignores its parents: alphas multiply, and any group
// that is not interactable (or does not block raycasts) turns that off for everything below it.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class GameObject;

class CanvasGroup : public Behaviour {
public:
    CanvasGroup() = default;
    std::string_view typeName() const override { return "CanvasGroup"; }
    uint32_t typeBits() const override { return ui_bits::kCanvasGroup; }

    float alpha() const { return m_Alpha; }
    // Clamped to 0..1; NaN is refused.
    void setAlpha(float a);
    bool interactable() const { return m_Interactable; }
    void setInteractable(bool v) { m_Interactable = v; }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void setBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
    void setIgnoreParentGroups(bool v) { m_IgnoreParentGroups = v; }

    static float EffectiveAlpha(const GameObject* obj);
    static bool AllowsInteraction(const GameObject* obj);
    static bool AllowsRaycasts(const GameObject* obj);

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

}  // namespace bv
