#pragma once
// A switch scripts use to slow or freeze the game: it sets the engine's time scale.
#include "engine/core/Behaviour.h"

namespace bv::fw {

class ControlTimeScale : public Behaviour {
public:
    std::string_view typeName() const override { return "ControlTimeScale"; }
    // Negative speeds are taken as 0 by the engine.
    void ControlTimeSpeed(float timeSpeed);
};

}  // namespace bv::fw
