#pragma once
// One instance of a pool. The manager owns the record; the scene object lives in the scene.
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/resources/PoolInstanceStateType.h"

namespace bv::fw {

struct PoolInstanceState {
    std::string name;      // the pool name
    int32_t stateId = -1;  // -1 for instances made at registration
    Handle<GameObject> gameObject;
    PoolInstanceStateType state = PoolInstanceStateType::Sleep;
};

}  // namespace bv::fw
