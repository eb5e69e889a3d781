#pragma once
// Keeps the main camera's field of view fitted to the screen's shape: 60 degrees at 9:16, more
// for taller screens (up to 68.5), less for wider ones (down to 56.5).
#include <string_view>

#include "engine/core/Behaviour.h"

namespace bv::fw {

class camauto : public Behaviour {
public:
    camauto() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "camauto"; }
    void Update() override;
    static float FieldOfViewFor(int screenWidth, int screenHeight);
};

}  // namespace bv::fw
