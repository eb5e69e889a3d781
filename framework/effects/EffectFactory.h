#pragma once
// Makes the Effect records of a play; the one place a subclass of Effect would be chosen.
#include <memory>

#include "framework/effects/Effect.h"

namespace bv::fw {

class EffectFactory {
public:
    static std::shared_ptr<Effect> CreateEffect() { return std::make_shared<Effect>(); }
    // The effect was restored and its object pooled; nothing further to free.
    static void DestroyEffect(const std::shared_ptr<Effect>&) {}
};

}  // namespace bv::fw
