#pragma once
// A navigation move (arrow keys, a gamepad stick) sent to the selected object.
#include "engine/core/Math.h"
#include "engine/ui/BaseEventData.h"

namespace bv {

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
public:
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

}  // namespace bv
