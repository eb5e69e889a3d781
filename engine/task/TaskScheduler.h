#pragma once
// Steps the frame tasks of one engine. Lives as an engine extension so the engine core does not
// depend on this library; created on first use.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/task/Task.h"

namespace bv {

// What a task yielded and who listens: kept apart, as few tasks yield, so the records stay small.
struct TaskYield {
    std::any value;
    std::function<void(const std::any&)> listener;
};

struct TaskRecord {
    // What a frame pass reads of every task comes first, so the pass touches one cache line each.
    Task::Handle current;   // innermost coroutine (nested tasks)
    int waitFrame = 0;
    WaitKind kind = WaitKind::None;  // copy of the current wait, so passes need not touch the frame
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    int waitFrames = 0;     // the wait's figures, copied like kind
    double waitUntil = 0;
    uint64_t waitTask = 0;
    uint64_t id = 0;        // 0 while the record is free
    Task::Handle root;
    ObjectRef owner;        // the component
    ObjectRef ownerObject;  // its scene object
    // Live tasks of the same owner object, in start order, so owner teardown touches only them.
    TaskRecord* prevOnObject = nullptr;
    TaskRecord* nextOnObject = nullptr;
    std::unique_ptr<TaskYield> yield;  // made on the first co_yield or listener
};

class TaskScheduler : public EngineExtension {
public:
    explicit TaskScheduler(Engine& engine) : m_Engine(engine) {}
    ~TaskScheduler() override;

    static TaskScheduler* Current();

    // onYield (optional) hears every co_yield value, from the first step on.
    TaskHandle start(Component* owner, Task task, std::function<void(const std::any&)> onYield = nullptr);
    void stop(uint64_t id);
    void stopAllOf(const Component* owner);
    bool isRunning(uint64_t id) const;
    const std::any* currentValue(uint64_t id) const;
    // Called with every value the task yields (also after the task record is gone).
    void setYieldListener(uint64_t id, std::function<void(const std::any&)> fn);
    size_t runningCount() const;
    // Task records held for reuse and in use (grows only past the most tasks ever alive at once).
    size_t recordCapacity() const { return m_Records.size() * kRecordChunk; }

    void onPhase(FramePhase phase) override;
    void onObjectDeactivated(GameObject* obj) override;
    void onComponentDestroyed(Component* component) override;

private:
    struct ObjectTasks {
        TaskRecord* first = nullptr;
        TaskRecord* last = nullptr;
    };
    // Records live in chunks that never move, one record per id slot, reused once compacted:
    // a warmed scheduler allocates nothing per task start.
    static constexpr uint32_t kRecordChunk = 1024;

    bool isDue(TaskRecord& r, FramePhase phase);
    void resume(TaskRecord& r);
    void finish(TaskRecord& r);
    void compact();
    TaskRecord& recordAt(uint32_t slot) const { return m_Records[slot / kRecordChunk][slot % kRecordChunk]; }
    TaskRecord* find(uint64_t id) const;
    TaskRecord* lookup(uint64_t id) const;  // finished records included
    void link(TaskRecord& r);
    void unlink(TaskRecord& r);
    // Stops the live tasks of the object in slot ref.slot that match (object ref, or component).
    void stopOnObject(ObjectRef object, const ObjectRef* component);

    Engine& m_Engine;
    std::vector<TaskRecord*> m_Tasks;  // start order; finished ones until compacted
    // The low half of an id is its slot, the high half the slot's use count, so a stale handle
    // never finds a later task.
    std::vector<std::unique_ptr<TaskRecord[]>> m_Records;
    std::vector<uint32_t> m_SlotUses;
    std::vector<uint32_t> m_FreeSlots;
    std::vector<uint32_t> m_Freed;  // scratch of compact()
    std::vector<ObjectTasks> m_PerObject;  // live tasks by owner object slot
    size_t m_Linked = 0;                   // live tasks in m_PerObject
    size_t m_Finished = 0;                 // finished records still in m_Tasks
    int m_Iterating = 0;
    bool m_Compacting = false;
};

}  // namespace bv
