#pragma once
// Sits on the holder that an attached effect hangs from when part of its placement is fixed:
// it follows its anchor but gives back the world position (or else the rotation) it started
// with, and can cancel the anchor's scale.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bv::fw {

class Attacher : public Behaviour {
public:
    Attacher() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "Attacher"; }

    bool IsFixedTranslate = false;
    bool IsFixedRotation = false;
    bool IsFixedScale = false;
    Vector3 _position{};
    Quaternion _rotation{};

    void Start() override;
    void Update() override;
};

}  // namespace bv::fw
