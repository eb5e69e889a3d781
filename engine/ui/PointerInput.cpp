/*
 * Queues pointer events until they are drained, and beside the queue keeps a running position,
 * held count and release count. Those are updated at the push, so they can be ahead of what the UI
 * has handled.
 */
#include "engine/ui/PointerInput.h"

namespace bv {

namespace {

struct State {
    std::vector<PointerEvent> queue;
    Vector2 position;
    int pressed = 0;
    uint64_t primaryReleases = 0;
};

// Main thread only, like the rest of the UI.
State& S() {
    static State state;
    return state;
}

}  // namespace

void PointerInput::Push(const PointerEvent& e) {
    State& s = S();
    s.queue.push_back(e);
    s.position = e.position;
    if (e.phase == PointerPhase::Down) ++s.pressed;
    // An Up or Cancel without a matching Down must not take the count below zero.
    if ((e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) && s.pressed > 0) --s.pressed;
    // A Cancel ends the press but is not counted as a release.
    if (e.phase == PointerPhase::Up && (e.pointerId == -1 || e.pointerId == 0)) ++s.primaryReleases;
}

std::vector<PointerEvent> PointerInput::Drain() {
    std::vector<PointerEvent> out;
    // The swap leaves an empty queue, so events pushed while the caller handles this batch wait
    // for the next drain.
    out.swap(S().queue);
    return out;
}

size_t PointerInput::pending() { return S().queue.size(); }
Vector2 PointerInput::position() { return S().position; }
bool PointerInput::isPressed() { return S().pressed > 0; }
uint64_t PointerInput::primaryReleases() { return S().primaryReleases; }

}  // namespace bv
