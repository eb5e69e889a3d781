/*
 * Runs posted jobs one at a time, in order, on a worker thread. One mutex guards the queue and
 * flags; m_Wake signals work or stop, m_Idle signals an empty queue.
 */
#include "engine/platform/SdkThread.h"

#include <exception>

#include "engine/core/Log.h"

namespace bv {

// The worker starts here, which works only because m_Thread is declared after everything run()
// uses.
SdkThread::SdkThread(std::string name) : m_Name(std::move(name)), m_Thread([this] { run(); }) {}

SdkThread::~SdkThread() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void SdkThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_Mutex);
        m_Jobs.push_back(std::move(job));
    }
    m_Wake.notify_one();
}

void SdkThread::drain() {
    // A job that drained its own thread would wait for itself forever.
    if (isCurrent()) return;
    std::unique_lock lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Busy; });
}

void SdkThread::run() {
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
        if (m_Jobs.empty()) break;  // stopping with nothing left
        auto job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        // The running job is no longer in the queue; this flag keeps drain() waiting for it.
        m_Busy = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            Log::Error(m_Name + ": " + e.what());
        }
        lock.lock();
        m_Busy = false;
        if (m_Jobs.empty()) m_Idle.notify_all();
    }
    m_Idle.notify_all();
}

}  // namespace bv
