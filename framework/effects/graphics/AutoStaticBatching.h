#pragma once
// Merges the static meshes among an object's direct children into static batches five seconds
// after it starts, the first child as the batch root.
#include <string_view>

#include "engine/core/Behaviour.h"

namespace bv::fw {

class AutoStaticBatching : public Behaviour {
public:
    AutoStaticBatching() = default;
    std::string_view typeName() const override { return "AutoStaticBatching"; }
    void Start() override;
    // The merge itself (after the wait); the number of batches made.
    int Combine();
};

}  // namespace bv::fw
