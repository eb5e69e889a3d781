/*
 * Holds one process-wide job queue behind a mutex, filled by Post() from any thread and emptied in
 * order by RunPending() at FrameStart. The queue belongs to no engine, so jobs posted before one
 * exists wait for it.
 */
#include "engine/platform/MainThreadDispatcher.h"

#include <exception>

#include "engine/core/Log.h"

namespace bv {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::deque<std::function<void()>>& Jobs() {
    static std::deque<std::function<void()>> jobs;
    return jobs;
}

}  // namespace

void MainThreadDispatcher::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart) RunPending();
}

void MainThreadDispatcher::Post(std::function<void()> job) {
    std::lock_guard lock(Mutex());
    Jobs().push_back(std::move(job));
}

void MainThreadDispatcher::Attach() {
    // Without a current engine this does nothing, so it has to be called again once there is one.
    if (Engine* engine = Engine::current()) engine->extension<MainThreadDispatcher>();
}

void MainThreadDispatcher::RunPending() {
    for (;;) {
        std::function<void()> job;
        {
            // The lock covers only taking the job. Running it unlocked lets the job call Post()
            // without deadlock.
            std::lock_guard lock(Mutex());
            if (Jobs().empty()) return;
            job = std::move(Jobs().front());
            Jobs().pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            // One failing job does not stop those behind it.
            Log::Error(std::string("Main-thread job failed: ") + e.what());
        }
    }
}

size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard lock(Mutex());
    return Jobs().size();
}

}  // namespace bv

namespace bv {

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(Mutex());
    Jobs().clear();
}

}  // namespace bv
