#pragma once
// The full-screen blur filter's component. Its radius is one setting shared by every camera (the
// filter reads it each frame); until a renderer draws the blur, the setting is kept and can be
// observed by tests and scripts.
#include "engine/core/Behaviour.h"

namespace bv::fw {

class CameraBlur : public Behaviour {
public:
    std::string_view typeName() const override { return "CameraBlur"; }
    static inline float blurRadius = 0;
};

}  // namespace bv::fw
