#pragma once
// Drives web requests the way frames do, without a frame loop: poll, then sleep until the network
// has something (never spinning). Header-only so only tests that link bv_engine_io pull it in.
#include <chrono>
#include <functional>

#include "engine/io/WebRequest.h"

namespace bv::test {

// Polls until done() or the deadline; returns done(). frames counts the polls when given.
inline bool PumpWeb(const std::function<bool()>& done, double seconds = 20.0, int* frames = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        WebRequest::PollAll();
        if (frames) ++*frames;
        if (!done()) WebRequest::WaitForActivity(5);
    }
    return true;
}

inline bool PumpUntilDone(WebRequest& request, double seconds = 20.0) {
    return PumpWeb([&] { return request.isDone(); }, seconds);
}

}  // namespace bv::test
