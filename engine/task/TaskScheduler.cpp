#include "engine/task/TaskScheduler.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bv {

TaskScheduler::~TaskScheduler() {
    for (auto& r : m_Tasks)
        if (r->root) r->root.destroy();
}

TaskScheduler* TaskScheduler::Current() {
    Engine* e = Engine::current();
    return e ? &e->extension<TaskScheduler>() : nullptr;
}

TaskHandle TaskScheduler::start(Component* owner, Task task, std::function<void(const std::any&)> onYield) {
    if (!task.valid()) return {};
    if (IsNull(owner) || !owner->gameObject()) {
        Log::Error("Frame task couldn't be started because its owner is null or destroyed.");
        return {};
    }
    if (!owner->gameObject()->activeInHierarchy()) {
        Log::Error("Frame task couldn't be started because the game object '" + owner->gameObject()->name() +
                   "' is inactive!");
        return {};
    }
    auto rec = std::make_unique<TaskRecord>();
    rec->id = m_NextId++;
    rec->owner = owner->ref();
    rec->ownerObject = owner->gameObject()->ref();
    rec->root = task.release();
    rec->current = rec->root;
    rec->root.promise().record = rec.get();
    rec->onYield = std::move(onYield);
    TaskRecord* r = rec.get();
    m_Tasks.push_back(std::move(rec));
    ++m_PerObject[r->ownerObject.slot];
    TaskHandle handle(r->id);
    resume(*r);  // runs up to the first wait, like the engine does
    return handle;
}

bool TaskScheduler::isDue(TaskRecord& r, FramePhase phase) {
    auto& p = r.current.promise();
    const TimeState& t = m_Engine.time();
    bool later = t.frameCount > r.waitFrame;
    if (phase == FramePhase::EndOfFrame) return p.waitKind == WaitKind::EndOfFrame;
    switch (p.waitKind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return later;
        case WaitKind::EndOfFrame: return false;
        case WaitKind::Frames: return t.frameCount >= r.waitFrame + p.waitFrames;
        // The epsilon absorbs float seconds against double clocks (0.2f > 0.1 + 0.1).
        case WaitKind::Seconds: return later && t.time + 1e-6 >= p.waitUntil;
        case WaitKind::Realtime: return later && t.realtimeSinceStartup + 1e-6 >= p.waitUntil;
        case WaitKind::Until: return later && (!p.waitPredicate || p.waitPredicate());
        case WaitKind::While: return later && (!p.waitPredicate || !p.waitPredicate());
        case WaitKind::Operation: return later && (!p.waitOperation || p.waitOperation->isDone());
        case WaitKind::Task: return !isRunning(p.waitTask);
    }
    return later;
}

void TaskScheduler::resume(TaskRecord& r) {
    r.running = true;
    r.current.resume();
    r.running = false;
    if (r.root.done()) {
        if (auto ex = r.root.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Log::Exception(std::string("Frame task failed: ") + e.what());
            } catch (...) {
                Log::Exception("Frame task failed with an unknown exception");
            }
        }
        finish(r);
    } else if (r.stopRequested) {
        finish(r);
    }
}

void TaskScheduler::finish(TaskRecord& r) {
    if (r.finished) return;
    r.finished = true;
    if (r.root) {
        Task::Handle root = std::exchange(r.root, {});
        r.current = {};
        root.destroy();
    }
    auto it = m_PerObject.find(r.ownerObject.slot);
    if (it != m_PerObject.end() && --it->second <= 0) m_PerObject.erase(it);
    m_Dirty = true;
    if (m_Iterating == 0) compact();
}

void TaskScheduler::compact() {
    if (!m_Dirty) return;
    std::erase_if(m_Tasks, [](const std::unique_ptr<TaskRecord>& r) { return r->finished; });
    m_Dirty = false;
}

void TaskScheduler::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart || m_Tasks.empty()) return;
    ++m_Iterating;
    size_t count = m_Tasks.size();  // tasks started during the pass wait for the next one
    const bool endOfFrame = phase == FramePhase::EndOfFrame;
    for (size_t i = 0; i < count; ++i) {
        TaskRecord& r = *m_Tasks[i];
        if (r.finished || r.running || !r.current) continue;
        if ((r.kind == WaitKind::EndOfFrame) != endOfFrame) continue;
        if (isDue(r, phase)) resume(r);
    }
    --m_Iterating;
    if (m_Iterating == 0) compact();
}

TaskRecord* TaskScheduler::find(uint64_t id) const {
    if (id == 0) return nullptr;
    for (auto& r : m_Tasks)
        if (r->id == id && !r->finished) return r.get();
    return nullptr;
}

void TaskScheduler::stop(uint64_t id) {
    TaskRecord* r = find(id);
    if (!r) return;
    if (r->running) {
        r->stopRequested = true;  // its frame is on the stack; finish once it suspends
    } else {
        finish(*r);
    }
}

void TaskScheduler::stopAllOf(const Component* owner) {
    if (!owner) return;
    ObjectRef ref = owner->ref();
    std::vector<uint64_t> ids;
    for (auto& r : m_Tasks)
        if (!r->finished && r->owner == ref) ids.push_back(r->id);
    for (uint64_t id : ids) stop(id);
}

void TaskScheduler::setYieldListener(uint64_t id, std::function<void(const std::any&)> fn) {
    if (TaskRecord* r = find(id)) r->onYield = std::move(fn);
}

bool TaskScheduler::isRunning(uint64_t id) const { return find(id) != nullptr; }

const std::any* TaskScheduler::currentValue(uint64_t id) const {
    for (auto& r : m_Tasks)
        if (r->id == id) return &r->yielded;
    return nullptr;
}

size_t TaskScheduler::runningCount() const {
    return static_cast<size_t>(std::count_if(m_Tasks.begin(), m_Tasks.end(), [](auto& r) { return !r->finished; }));
}

void TaskScheduler::onObjectDeactivated(GameObject* obj) {
    if (m_PerObject.empty()) return;
    ObjectRef ref = obj->ref();
    if (!m_PerObject.count(ref.slot)) return;
    std::vector<uint64_t> ids;
    for (auto& r : m_Tasks)
        if (!r->finished && r->ownerObject == ref) ids.push_back(r->id);
    for (uint64_t id : ids) stop(id);
}

void TaskScheduler::onComponentDestroyed(Component* component) {
    if (m_PerObject.empty() || !component->gameObject()) return;
    if (!m_PerObject.count(component->gameObject()->ref().slot)) return;
    stopAllOf(component);
}

}  // namespace bv
