#pragma once
// Work handed to the main thread by other threads (vendor SDK completions, share results): queued
// under a lock, run at the start of the next frame by an engine extension.
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Engine.h"

namespace bv {

class MainThreadDispatcher : public EngineExtension {
public:
    explicit MainThreadDispatcher(Engine&) {}
    void onPhase(FramePhase phase) override;

    // Any thread.
    static void Post(std::function<void()> job);
    // Main thread: makes sure the current engine drains the queue every frame.
    static void Attach();
    // Main thread: runs what is queued now (also what the jobs queue meanwhile).
    static void RunPending();
    static size_t PendingCount();
    // Drops what is queued (a new engine, a new test).
    static void Clear();
};

}  // namespace bv
