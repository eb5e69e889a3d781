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
    uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
    }
    IdSlot& idSlot = m_Slots[slot];
    if (++idSlot.uses == 0) idSlot.uses = 1;  // id 0 stays "no task"
    idSlot.record = rec.get();
    rec->id = (uint64_t(idSlot.uses) << 32) | slot;
    rec->owner = owner->ref();
    rec->ownerObject = owner->gameObject()->ref();
    rec->root = task.release();
    rec->current = rec->root;
    rec->root.promise().record = rec.get();
    rec->onYield = std::move(onYield);
    TaskRecord* r = rec.get();
    m_Tasks.push_back(std::move(rec));
    link(*r);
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
    unlink(r);
    ++m_Finished;
    // Dropping records in batches keeps stopping N tasks linear; the frame passes compact too.
    if (m_Iterating == 0 && m_Finished * 2 > m_Tasks.size()) compact();
}

void TaskScheduler::compact() {
    if (m_Finished == 0) return;
    std::erase_if(m_Tasks, [this](const std::unique_ptr<TaskRecord>& r) {
        if (!r->finished) return false;
        uint32_t slot = uint32_t(r->id);
        m_Slots[slot].record = nullptr;
        m_FreeSlots.push_back(slot);
        return true;
    });
    m_Finished = 0;
}

void TaskScheduler::link(TaskRecord& r) {
    ObjectTasks& list = m_PerObject[r.ownerObject.slot];
    r.prevOnObject = list.last;
    r.nextOnObject = nullptr;
    if (list.last) {
        list.last->nextOnObject = &r;
    } else {
        list.first = &r;
    }
    list.last = &r;
}

void TaskScheduler::unlink(TaskRecord& r) {
    auto it = m_PerObject.find(r.ownerObject.slot);
    if (it == m_PerObject.end()) return;
    ObjectTasks& list = it->second;
    if (r.prevOnObject) {
        r.prevOnObject->nextOnObject = r.nextOnObject;
    } else {
        list.first = r.nextOnObject;
    }
    if (r.nextOnObject) {
        r.nextOnObject->prevOnObject = r.prevOnObject;
    } else {
        list.last = r.prevOnObject;
    }
    r.prevOnObject = r.nextOnObject = nullptr;
    if (!list.first) m_PerObject.erase(it);
}

void TaskScheduler::stopOnObject(ObjectRef object, const ObjectRef* component) {
    auto it = m_PerObject.find(object.slot);
    if (it == m_PerObject.end()) return;
    // Stopping unlinks (and may run code that starts or stops tasks), so collect first.
    std::vector<uint64_t> ids;
    for (TaskRecord* r = it->second.first; r; r = r->nextOnObject)
        if (r->ownerObject == object && (!component || r->owner == *component)) ids.push_back(r->id);
    for (uint64_t id : ids) stop(id);
}

void TaskScheduler::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart || phase == FramePhase::Render || m_Tasks.empty()) return;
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

TaskRecord* TaskScheduler::lookup(uint64_t id) const {
    uint32_t slot = uint32_t(id);
    if (id == 0 || slot >= m_Slots.size()) return nullptr;
    TaskRecord* r = m_Slots[slot].record;
    return r && r->id == id ? r : nullptr;
}

TaskRecord* TaskScheduler::find(uint64_t id) const {
    TaskRecord* r = lookup(id);
    return r && !r->finished ? r : nullptr;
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
    if (owner->gameObject()) {
        stopOnObject(owner->gameObject()->ref(), &ref);
        return;
    }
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
    TaskRecord* r = lookup(id);
    return r ? &r->yielded : nullptr;
}

size_t TaskScheduler::runningCount() const { return m_Tasks.size() - m_Finished; }

void TaskScheduler::onObjectDeactivated(GameObject* obj) {
    if (m_PerObject.empty()) return;
    stopOnObject(obj->ref(), nullptr);
}

void TaskScheduler::onComponentDestroyed(Component* component) {
    if (m_PerObject.empty() || !component->gameObject()) return;
    ObjectRef ref = component->ref();
    stopOnObject(component->gameObject()->ref(), &ref);
}

}  // namespace bv
