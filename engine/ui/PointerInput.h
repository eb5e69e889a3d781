#pragma once
// Pointer events waiting for the UI's event system: mouse buttons and touches from a window,
// an input script or a test, in screen pixels ((0, 0) bottom-left). Producers push, the event
// system drains once per frame; nothing is dropped until then.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace bv {

// Scroll: a mouse wheel turn at position by scrollDelta (no press involved).
enum class PointerPhase { Down, Move, Up, Cancel, Scroll };

struct PointerEvent {
    PointerEvent() = default;
    PointerEvent(int id, PointerPhase ph, Vector2 pos, double t, Vector2 scroll = {})
        : pointerId(id), phase(ph), position(pos), time(t), scrollDelta(scroll) {}

    int pointerId = 0;  // -1 left mouse button, -2 right, -3 middle; touches count from 0
    PointerPhase phase = PointerPhase::Down;
    Vector2 position;
    double time = 0;  // unscaled engine time when it was pushed
    Vector2 scrollDelta;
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
    // Releases of the left mouse button and the first touch so far; a listener that compares
    // counts sees a tap that went down and up within one frame.
    static uint64_t primaryReleases();
};

}  // namespace bv
