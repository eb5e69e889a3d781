#pragma once
// Steps the frame tasks of one engine. Lives as an engine extension so the engine core does not
// depend on this library; created on first use.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/task/Task.h"

namespace bv {

struct TaskRecord {
    uint64_t id = 0;
    ObjectRef owner;        // the component
    ObjectRef ownerObject;  // its scene object
    Task::Handle root;
    Task::Handle current;   // innermost coroutine (nested tasks)
    int waitFrame = 0;
    WaitKind kind = WaitKind::None;  // copy of the current wait, so passes need not touch the frame
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    std::any yielded;
    std::function<void(const std::any&)> onYield;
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

    void onPhase(FramePhase phase) override;
    void onObjectDeactivated(GameObject* obj) override;
    void onComponentDestroyed(Component* component) override;

private:
    bool isDue(TaskRecord& r, FramePhase phase);
    void resume(TaskRecord& r);
    void finish(TaskRecord& r);
    void compact();
    TaskRecord* find(uint64_t id) const;

    Engine& m_Engine;
    std::vector<std::unique_ptr<TaskRecord>> m_Tasks;
    std::unordered_map<uint32_t, int> m_PerObject;  // tasks per owner object slot, for fast owner checks
    uint64_t m_NextId = 1;
    int m_Iterating = 0;
    bool m_Dirty = false;
};

}  // namespace bv
