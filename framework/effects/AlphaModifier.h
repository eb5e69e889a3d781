#pragma once
// Base of components that ease some alpha toward a target over at most MaxDuration seconds
// (for a full 0-to-1 change), late in each frame; a subclass says what the alpha is applied to.
#include "engine/core/Behaviour.h"

namespace bv::fw {

class AlphaModifier : public Behaviour {
public:
    std::string_view typeName() const override { return "AlphaModifier"; }

    float MaxDuration = 0.5f;
    float _targetAlpha = 1;
    float _currentAlpha = 1;

    virtual void Backup() {}
    virtual void Restore() {}
    virtual void OnSetAlpha(float alpha) {}

    float Alpha() const { return _currentAlpha; }
    // Stores the target and switches the component on; the easing runs in LateUpdate.
    void SetAlpha(float alpha);
    void ForcedSet(float alpha) { OnSetAlpha(alpha); }

    void Awake() override { Backup(); }
    void OnDestroy() override { Restore(); }
    void LateUpdate() override;

protected:
    AlphaModifier() : Behaviour(kLateUpdate) {}
};

}  // namespace bv::fw
