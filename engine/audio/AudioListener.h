#pragma once
// The ears of the scene: the mixer hears 3-D sources from the most recently enabled listener's
// position and facing (from the origin when there is none).
#include "engine/core/Behaviour.h"

namespace bv {

class AudioListener : public Behaviour {
public:
    AudioListener() = default;
    std::string_view typeName() const override { return "AudioListener"; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace bv
