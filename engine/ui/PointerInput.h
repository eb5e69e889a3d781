#pragma once
// Pointer events waiting for the UI's event system: mouse buttons and touches from a window,
// an input script or a test, in screen pixels ((0, 0) bottom-left). Producers push, the event
// system drains once per frame; nothing is dropped until then.
#include <vector>

#include "engine/core/Math.h"

namespace bv {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    int pointerId = 0;  // -1 left mouse button, -2 right, -3 middle; touches count from 0
    PointerPhase phase = PointerPhase::Down;
    Vector2 position;
    double time = 0;  // unscaled engine time when it was pushed
};

class PointerInput {
public:
    static void Push(const PointerEvent& e);
    // Everything pushed since the last drain, oldest first.
    static std::vector<PointerEvent> Drain();
    static size_t pending();
    // Where the mouse (or the last touch) is now, and whether it is held.
    static Vector2 position();
    static bool isPressed();
};

}  // namespace bv
