#pragma once
// Runs actions on worker threads and brings actions back to the main thread, next frame or after
// a delay. Threads cannot be aborted safely, so stopping is cooperative: each worker gets a stop
// token, destruction requests stop and waits a bounded time for each worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "framework/core/Manager.h"

namespace bv::fw {

class ThreadManager : public Manager {
public:
    using Action = std::function<void()>;
    using WorkerAction = std::function<void(std::stop_token)>;

    struct DelayedQueueItem {
        double time;  // seconds on the local clock
        Action action;
    };

    // Holds one action; Run() is the thread entry point.
    class Worker {
    public:
        explicit Worker(WorkerAction action) : m_Action(std::move(action)) {}
        void Run(std::stop_token token);
        bool isAlive() const { return !m_Done.load(); }
        bool waitDone(std::chrono::milliseconds timeout);

    private:
        WorkerAction m_Action;
        std::atomic<bool> m_Done{false};
        std::mutex m_Mutex;
        std::condition_variable m_Cv;
    };

    // A worker thread with its stop source.
    struct WorkerThread {
        std::shared_ptr<Worker> worker;
        std::jthread thread;
        bool IsAlive() const { return worker && worker->isAlive(); }
    };

    ThreadManager() : Manager(kUpdate) {}
    ~ThreadManager() override;
    std::string_view typeName() const override { return "ThreadManager"; }

    static ThreadManager* Current() { return _current; }

    static void RunOnMainThread(Action action);
    static void RunOnMainThread(Action action, float time);
    // Starts a worker running action; the action may watch its stop token.
    static WorkerThread* RunAsync(WorkerAction action);
    static WorkerThread* RunAsync(Action action);

    static size_t ThreadCount();
    // How long destruction waits for each worker after requesting stop.
    static inline std::chrono::milliseconds StopTimeout{2000};

    void OnManagerReady() override;
    void OnManagerDestroy() override;
    void Update() override;

    // Seconds on the local clock (local-time ticks / 10,000,000 in the original).
    static double Now();

private:
    void StopWorkers();

    static inline ThreadManager* _current = nullptr;
    static inline std::vector<std::unique_ptr<WorkerThread>> m_TreadList;
    static inline std::mutex m_TreadListLock;

    std::mutex _actionsLock;
    std::vector<Action> _actions;
    std::mutex _delayedLock;
    std::vector<DelayedQueueItem> _delayed;
    std::vector<Action> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace bv::fw
