#pragma once
// The thread a local vendor backend answers on. Real SDKs complete their work on threads of their
// own; the local backends do the same so that the framework's queues and locks are exercised.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace bv {

class SdkThread {
public:
    explicit SdkThread(std::string name);
    ~SdkThread();  // runs what is queued, then joins
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    void post(std::function<void()> job);
    // Blocks until every job posted before the call has run (tests, shutdown).
    void drain();
    bool isCurrent() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    void run();

    std::string m_Name;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Jobs;
    bool m_Busy = false;
    bool m_Stop = false;
    std::thread m_Thread;
};

}  // namespace bv
