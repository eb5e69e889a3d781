/*
 * Connects a coroutine's co_await expressions to the scheduler that resumes it. A wait first fills
 * the promise in await_transform, then await_suspend copies the plain values into the task's
 * record, which the scheduler polls. A nested task shares its parent's record and hands control
 * straight back to the parent when it ends. The free functions at the end forward to the current
 * scheduler and give an empty result or do nothing when there is none.
 */
#include "engine/task/Task.h"

#include "engine/core/EngineTypes.h"
#include "engine/task/TaskScheduler.h"

namespace bv {

// Makes h the coroutine to resume next, which for nested tasks is the innermost one, not the root.
// The predicate and the operation stay in the promise.
void Task::WaitAwaiter::await_suspend(Handle h) const noexcept {
    if (TaskRecord* r = h.promise().record) {
        r->current = h;
        r->waitFrame = Time::frameCount();
        r->kind = h.promise().waitKind;
        r->waitTask = h.promise().waitTask;
        r->waitFrames = h.promise().waitFrames;
        r->waitUntil = h.promise().waitUntil;
    }
}

std::coroutine_handle<> Task::NestedAwaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.m_Handle.promise();
    cp.record = parent.promise().record;
    cp.continuation = parent;
    // From here a resume must enter the child; returning its handle starts it at once, within the
    // same resume.
    if (cp.record) cp.record->current = child.m_Handle;
    return child.m_Handle;
}

// Rethrows a child's failure at the parent's co_await, where the parent can catch it; uncaught, it
// climbs to the root the same way.
void Task::NestedAwaiter::await_resume() {
    if (child.m_Handle && child.m_Handle.promise().exception) {
        std::rethrow_exception(child.m_Handle.promise().exception);
    }
}

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // A nested task points the record back at its parent and continues it without waiting a frame;
    // a root has no continuation, so control returns to whoever resumed it.
    if (p.continuation) {
        if (p.record) p.record->current = Handle::from_address(p.continuation.address());
        return p.continuation;
    }
    return std::noop_coroutine();
}

namespace {

Task::WaitAwaiter Wait(Task::promise_type* p, WaitKind kind) {
    p->waitKind = kind;
    // Most waits hold neither; leaving empty ones untouched keeps a plain wait cheap.
    if (p->waitPredicate) p->waitPredicate = nullptr;
    if (p->waitOperation) p->waitOperation.reset();
    return Task::WaitAwaiter{p};
}

}  // namespace

Task::WaitAwaiter Task::promise_type::await_transform(NextFrame) { return Wait(this, WaitKind::NextFrame); }
Task::WaitAwaiter Task::promise_type::await_transform(EndOfFrame) { return Wait(this, WaitKind::EndOfFrame); }

Task::WaitAwaiter Task::promise_type::await_transform(WaitFrames w) {
    auto a = Wait(this, WaitKind::Frames);
    // WaitFrames{0} still waits one frame.
    waitFrames = w.frames < 1 ? 1 : w.frames;
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(WaitSeconds w) {
    auto a = Wait(this, WaitKind::Seconds);
    waitUntil = Time::time() + w.seconds;
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(WaitSecondsRealtime w) {
    auto a = Wait(this, WaitKind::Realtime);
    waitUntil = Time::realtimeSinceStartup() + w.seconds;
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(WaitUntil w) {
    auto a = Wait(this, WaitKind::Until);
    waitPredicate = std::move(w.predicate);
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(WaitWhile w) {
    auto a = Wait(this, WaitKind::While);
    waitPredicate = std::move(w.predicate);
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(AsyncOperationPtr op) {
    // A null operation has nothing to poll and becomes a one-frame wait.
    auto a = Wait(this, op ? WaitKind::Operation : WaitKind::NextFrame);
    waitOperation = std::move(op);
    return a;
}

Task::WaitAwaiter Task::promise_type::await_transform(TaskHandle h) {
    auto a = Wait(this, WaitKind::Task);
    waitTask = h.id();
    return a;
}

void Task::promise_type::storeYield(std::any value) {
    // Without a record the value is dropped. The listener runs inside the co_yield, before the
    // task suspends.
    if (!record) return;
    if (!record->yield) record->yield = std::make_unique<TaskYield>();
    record->yield->value = std::move(value);
    if (record->yield->listener) record->yield->listener(record->yield->value);
}

bool TaskHandle::isRunning() const {
    TaskScheduler* s = TaskScheduler::Current();
    return m_Id != 0 && s && s->isRunning(m_Id);
}

TaskHandle StartTask(Component* owner, Task task) {
    TaskScheduler* s = TaskScheduler::Current();
    if (!s) return {};
    return s->start(owner, std::move(task));
}

void StopTask(TaskHandle handle) {
    if (TaskScheduler* s = TaskScheduler::Current()) s->stop(handle.id());
}

void StopAllTasks(Component* owner) {
    if (TaskScheduler* s = TaskScheduler::Current()) s->stopAllOf(owner);
}

const std::any* TaskCurrentValue(TaskHandle handle) {
    TaskScheduler* s = TaskScheduler::Current();
    return s ? s->currentValue(handle.id()) : nullptr;
}

}  // namespace bv
