/*
 * Starts worker threads and carries actions back to the main thread. Any thread may queue through
 * RunOnMainThread; Update, called on the current manager, drains the immediate queue and then the
 * delayed items that are due. The worker list is static and guarded by its own lock, while the
 * queues belong to the manager instance that _current points to. Queueing therefore needs a
 * manager that has become ready, whereas RunAsync does not.
 */
#include "framework/core/ThreadManager.h"

#include <condition_variable>
#include <exception>

#include "engine/core/Log.h"
#include "framework/core/Debugger.h"

namespace bv::fw {
void ThreadManager::Worker::Run(std::stop_token token) {
    try {
        if (m_Action) m_Action(token);
    } catch (...) {
        // An exception that left the thread function would end the process through std::terminate,
        // so it is logged here and the worker still counts as done.
        Debugger::LogException(std::current_exception());
    }
    {
        // The flag is atomic, yet it is set under the mutex so that the change cannot fall between
        // waitDone's check and its sleep, where the notification would be lost.
        std::lock_guard lock(m_Mutex);
        m_Done = true;
    }
    m_Cv.notify_all();
}

bool ThreadManager::Worker::waitDone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_Mutex);
    return m_Cv.wait_for(lock, timeout, [&] { return m_Done.load(); });
}

ThreadManager::~ThreadManager() {
    if (_current == this) _current = nullptr;
}

double ThreadManager::Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void ThreadManager::OnManagerReady() {
    Manager::OnManagerReady();
    _current = this;
}

void ThreadManager::OnManagerDestroy() {
    // Workers are stopped while _current is still set, so one that queues an action during its
    // last steps still finds a manager.
    StopWorkers();
    if (_current == this) _current = nullptr;
}

void ThreadManager::StopWorkers() {
    std::vector<std::unique_ptr<WorkerThread>> threads;
    {
        std::lock_guard lock(m_TreadListLock);
        // The list is taken out under the lock and waited on without it; a finishing worker that
        // calls RunAsync or ThreadCount would otherwise block until its own wait timed out.
        threads = std::move(m_TreadList);
        m_TreadList.clear();
    }
    // Last to first, as the threads were started.
    for (auto it = threads.rbegin(); it != threads.rend(); ++it) {
        WorkerThread& t = **it;
        t.thread.request_stop();
        // The waits run one after another, so with the default of 2000 ms three workers that
        // ignore their token hold up destruction for about 6 seconds.
        if (t.worker->waitDone(StopTimeout)) {
            t.thread.join();
        } else {
            Log::Exception("ThreadManager: a worker did not stop within " + std::to_string(StopTimeout.count()) +
                           " ms; it is left to finish on its own");
            // Without the detach, the jthread destructor would join and wait without limit.
            t.thread.detach();
        }
    }
}

void ThreadManager::RunOnMainThread(Action action) { RunOnMainThread(std::move(action), 0.0f); }

void ThreadManager::RunOnMainThread(Action action, float time) {
    ThreadManager* current = _current;
    if (!current) {
        Debugger::LogError("ThreadManager.RunOnMainThread: no thread manager is running");
        return;
    }
    // A negative time also takes the delayed queue, where it is already due at the next check.
    if (time != 0.0f) {
        std::lock_guard lock(current->_delayedLock);
        current->_delayed.push_back({Now() + time, std::move(action)});
    } else {
        std::lock_guard lock(current->_actionsLock);
        current->_actions.push_back(std::move(action));
    }
}

ThreadManager::WorkerThread* ThreadManager::RunAsync(WorkerAction action) {
    std::lock_guard lock(m_TreadListLock);
    // Finished workers are swept out before a new one starts. Counting down keeps the indexes
    // still to be visited valid after an erase.
    for (size_t i = m_TreadList.size(); i-- > 0;) {
        if (!m_TreadList[i]->IsAlive()) {
            if (m_TreadList[i]->thread.joinable()) m_TreadList[i]->thread.join();
            m_TreadList.erase(m_TreadList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    auto t = std::make_unique<WorkerThread>();
    t->worker = std::make_shared<Worker>(std::move(action));
    auto worker = t->worker;  // the thread keeps its worker alive even when detached
    t->thread = std::jthread([worker](std::stop_token token) { worker->Run(token); });
    m_TreadList.push_back(std::move(t));
    // The list owns the object. The pointer stays valid until a later RunAsync sweeps the finished
    // worker or StopWorkers takes the list, so callers should not keep it.
    return m_TreadList.back().get();
}

ThreadManager::WorkerThread* ThreadManager::RunAsync(Action action) {
    // The lambda takes a token, so it matches only the WorkerAction overload and this does not
    // call itself. The token is ignored: a stop request cannot shorten such an action.
    return RunAsync([a = std::move(action)](std::stop_token) { a(); });
}

size_t ThreadManager::ThreadCount() {
    std::lock_guard lock(m_TreadListLock);
    return m_TreadList.size();
}

void ThreadManager::Update() {
    {
        std::lock_guard lock(_actionsLock);
        // Leftovers of a batch that failed last frame run first.
        _currentActions.insert(_currentActions.end(), std::make_move_iterator(_actions.begin()),
                               std::make_move_iterator(_actions.end()));
        _actions.clear();
    }
    size_t i = 0;
    try {
        // Runs without the lock, so an action may call RunOnMainThread; what it queues with no
        // delay waits for the next frame.
        for (; i < _currentActions.size(); ++i) _currentActions[i]();
        _currentActions.clear();
    } catch (...) {
        Debugger::LogException(std::current_exception());
        // NOTE: the failed action is dropped; the rest wait for the next frame instead of being lost.
        _currentActions.erase(_currentActions.begin(), _currentActions.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return;
    }

    double now = Now();
    {
        std::lock_guard lock(_delayedLock);
        _currentDelayed.clear();
        for (auto it = _delayed.begin(); it != _delayed.end();) {
            // Due items run in the order they were queued, not by due time.
            if (it->time <= now) {
                _currentDelayed.push_back(std::move(*it));
                it = _delayed.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (size_t d = 0; d < _currentDelayed.size(); ++d) {
        try {
            _currentDelayed[d].action();
        } catch (...) {
            Debugger::LogException(std::current_exception());
            std::lock_guard lock(_delayedLock);
            // The rest of the due items stay queued for the next frame.
            _delayed.insert(_delayed.begin(), std::make_move_iterator(_currentDelayed.begin() + d + 1),
                            std::make_move_iterator(_currentDelayed.end()));
            break;
        }
    }
    _currentDelayed.clear();
}

}  // namespace bv::fw
