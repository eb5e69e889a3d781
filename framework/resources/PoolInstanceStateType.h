#pragma once
#include <cstdint>

namespace bv::fw {

// The state of one pooled instance.
enum class PoolInstanceStateType : int32_t {
    Active = 0,  // handed out
    Sleep = 1,   // in the pool, inactive
};

}  // namespace bv::fw
