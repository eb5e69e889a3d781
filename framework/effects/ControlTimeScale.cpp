/*
 * Passes a speed unchanged to the engine's global time scale.
 */
#include "framework/effects/ControlTimeScale.h"

#include "engine/core/EngineTypes.h"

namespace bv::fw {

void ControlTimeScale::ControlTimeSpeed(float timeSpeed) { Time::setTimeScale(timeSpeed); }

}  // namespace bv::fw
