#pragma once
// Frame tasks: C++20 coroutines stepped by the frame loop on an owner component.
//
//   Task Blink(Image* img) {
//       while (true) { img->toggle(); co_await WaitSeconds{0.5f}; }
//   }
//   TaskHandle h = StartTask(component, Blink(img));
//
// A task can await: NextFrame, EndOfFrame, WaitFrames, WaitSeconds (scaled time),
// WaitSecondsRealtime, WaitUntil / WaitWhile (a predicate, checked once per frame), an
// AsyncOperationPtr, a TaskHandle (another running task), or a Task (run nested, at once).
// `co_yield value` records value (see currentValue) and waits one frame.
// A task ends when its owner's object is deactivated or destroyed, or its owner component is
// destroyed; disabling the component alone does not stop it. Stopping destroys the coroutine frame.
#include <any>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/task/TaskFramePool.h"

namespace bv {

class Component;
struct TaskRecord;

struct NextFrame {};
struct EndOfFrame {};
struct WaitFrames {
    int frames = 1;
};
struct WaitSeconds {
    float seconds = 0;
};
struct WaitSecondsRealtime {
    float seconds = 0;
};
// NOTE: g++ 12 destroys the temporaries of a co_await operand twice (the closure of a lambda
// written inside it included). The short form `co_await WaitUntil{[&] {...}}` therefore takes only
// predicates that survive that: captures by reference, pointers, scalars (trivially copyable, at
// most two pointers, so the std::function keeps them inline). A predicate that owns something
// goes into a named awaitable first: `WaitWhile w(Named, [this, name] {...}); co_await std::move(w);`
struct NamedWait {};
inline constexpr NamedWait Named{};

template <class F>
concept SafeInCoAwait = std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F> &&
                        sizeof(F) <= 2 * sizeof(void*);

struct WaitUntil {
    template <class F>
        requires SafeInCoAwait<F>
    WaitUntil(F f) : predicate(f) {}
    WaitUntil(NamedWait, std::function<bool()> f) : predicate(std::move(f)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    template <class F>
        requires SafeInCoAwait<F>
    WaitWhile(F f) : predicate(f) {}
    WaitWhile(NamedWait, std::function<bool()> f) : predicate(std::move(f)) {}
    std::function<bool()> predicate;
};

class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(uint64_t id) : m_Id(id) {}
    uint64_t id() const { return m_Id; }
    bool isRunning() const;
    explicit operator bool() const { return isRunning(); }
    bool operator==(const TaskHandle&) const = default;

private:
    uint64_t m_Id = 0;
};

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Frames, Seconds, Realtime, Until, While, Operation, Task };

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter;

    struct promise_type {
        TaskRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        // Wait request filled by await_transform, read by the scheduler.
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;
        int waitFrames = 0;
        std::function<bool()> waitPredicate;
        AsyncOperationPtr waitOperation;
        uint64_t waitTask = 0;

        static void* operator new(std::size_t bytes) { return TaskFramePool::Allocate(bytes); }
        static void operator delete(void* frame, std::size_t bytes) { TaskFramePool::Free(frame, bytes); }

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }

        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(EndOfFrame);
        WaitAwaiter await_transform(WaitFrames w);
        WaitAwaiter await_transform(WaitSeconds w);
        WaitAwaiter await_transform(WaitSecondsRealtime w);
        WaitAwaiter await_transform(WaitUntil w);
        WaitAwaiter await_transform(WaitWhile w);
        WaitAwaiter await_transform(AsyncOperationPtr op);
        template <class Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        WaitAwaiter await_transform(std::shared_ptr<Op> op) {
            return await_transform(AsyncOperationPtr(std::move(op)));
        }
        WaitAwaiter await_transform(TaskHandle h);
        NestedAwaiter await_transform(Task&& child);

        template <class T>
        WaitAwaiter yield_value(T&& value) {
            storeYield(std::any(std::forward<T>(value)));
            return await_transform(NextFrame{});
        }
        void storeYield(std::any value);
    };

    Task() = default;
    Task(Task&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(m_Handle); }
    Handle release() { return std::exchange(m_Handle, {}); }

private:
    explicit Task(Handle h) : m_Handle(h) {}
    void reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

struct Task::NestedAwaiter {
    Task child;
    bool await_ready() const noexcept { return !child.m_Handle || child.m_Handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();
};

inline Task::NestedAwaiter Task::promise_type::await_transform(Task&& child) { return NestedAwaiter{std::move(child)}; }

// Starts task on owner and runs it at once up to its first wait. An owner that is null,
// destroyed or on an inactive object cannot host tasks: the task is dropped with an error.
TaskHandle StartTask(Component* owner, Task task);
void StopTask(TaskHandle handle);
void StopAllTasks(Component* owner);
// The value of the task's most recent co_yield (empty when it never yielded).
const std::any* TaskCurrentValue(TaskHandle handle);

}  // namespace bv
