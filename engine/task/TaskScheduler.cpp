/*
 * Runs frame tasks: start() puts a coroutine in a slot's record and runs it to its first wait, and
 * onPhase() then resumes the records whose wait is over. A record sits both in m_Tasks, which the
 * passes walk in start order, and in a list per owner object, which makes stopping by owner cheap.
 * Ending a task has two steps: finish() destroys the coroutine and unlinks the record, and
 * compact() later clears the record and frees its slot. Task code may start or stop tasks at
 * almost any point here, so state is updated before calling out and lists are not walked while
 * they can change.
 */
#include "engine/task/TaskScheduler.h"

#include <algorithm>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bv {

TaskScheduler::~TaskScheduler() {
    for (TaskRecord* r : m_Tasks)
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
    uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_SlotUses.size());
        if (slot % kRecordChunk == 0) m_Records.push_back(std::make_unique<TaskRecord[]>(kRecordChunk));
        m_SlotUses.push_back(0);
    }
    uint32_t& uses = m_SlotUses[slot];
    if (++uses == 0) uses = 1;  // id 0 stays "no task"
    TaskRecord* r = &recordAt(slot);
    // The use count makes an old handle miss once its slot is reused: slot 5 on its third use has
    // id 3 * 2^32 + 5.
    r->id = (uint64_t(uses) << 32) | slot;
    r->owner = owner->ref();
    r->ownerObject = owner->gameObject()->ref();
    r->root = task.release();
    r->current = r->root;
    r->root.promise().record = r;
    // Installed before the first resume, so values yielded in that first run reach the listener
    // too.
    if (onYield) {
        r->yield = std::make_unique<TaskYield>();
        r->yield->listener = std::move(onYield);
    }
    m_Tasks.push_back(r);
    link(*r);
    // Copied before the resume: a task that ends in its first run can be compacted at once, which
    // clears the record and its id.
    TaskHandle handle(r->id);
    resume(*r);  // runs up to the first wait, like the engine does
    return handle;
}

bool TaskScheduler::isDue(TaskRecord& r, FramePhase phase) {
    const TimeState& t = m_Engine.time();
    // Several passes can run in one frame; this keeps a wait begun in frame 10 from ending before
    // frame 11, even WaitSeconds{0}.
    bool later = t.frameCount > r.waitFrame;
    if (phase == FramePhase::EndOfFrame) return r.kind == WaitKind::EndOfFrame;
    // Waits are decided from the record alone, so a pass over sleeping tasks leaves their frames
    // untouched; only predicates and operations live in the frame's promise.
    switch (r.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: return later;
        case WaitKind::EndOfFrame: return false;
        // Needs no later frame: when the awaited task ends earlier in the same pass, this one goes
        // on in that pass. A handle to no task counts as ended.
        case WaitKind::Task: return !isRunning(r.waitTask);
        // A wait of 3 begun in frame 10 is due in frame 13.
        case WaitKind::Frames: return t.frameCount >= r.waitFrame + r.waitFrames;
        // The epsilon absorbs float seconds against double clocks (0.2f > 0.1 + 0.1).
        case WaitKind::Seconds: return later && t.time + 1e-6 >= r.waitUntil;
        case WaitKind::Realtime: return later && t.realtimeSinceStartup + 1e-6 >= r.waitUntil;
        default: break;
    }
    auto& p = r.current.promise();
    switch (p.waitKind) {
        case WaitKind::Until: return later && (!p.waitPredicate || p.waitPredicate());
        case WaitKind::While: return later && (!p.waitPredicate || !p.waitPredicate());
        case WaitKind::Operation: return later && (!p.waitOperation || p.waitOperation->isDone());
        default: return later;
    }
}

// Runs the innermost coroutine until control comes back, then looks at the root, since a nested
// task that ends continues its parent within the same call. An exception that reached the root is
// logged here and ends only this task.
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
    // Set before the frame is destroyed, because destructors of the task's locals may call stop()
    // with this id; find() then no longer returns the record. Destroying the root also destroys
    // nested tasks, which its suspended co_await owns.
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
    // The reset below can run code that finishes tasks and comes back here; a second run would
    // overwrite m_Freed while it is being walked.
    if (m_Finished == 0 || m_Compacting) return;
    m_Compacting = true;
    m_Freed.clear();
    std::erase_if(m_Tasks, [this](TaskRecord* r) {
        if (!r->finished) return false;
        // The low 32 bits of the id are the slot.
        m_Freed.push_back(uint32_t(r->id));
        return true;
    });
    m_Finished = 0;
    // Reset after the list is whole again: what the yielded value or listener owns may call back.
    for (uint32_t slot : m_Freed) {
        TaskRecord& r = recordAt(slot);
        r.yield.reset();
        r = TaskRecord{};
        m_FreeSlots.push_back(slot);
    }
    m_Compacting = false;
}

void TaskScheduler::link(TaskRecord& r) {
    if (r.ownerObject.slot >= m_PerObject.size()) m_PerObject.resize(size_t(r.ownerObject.slot) + 1);
    ObjectTasks& list = m_PerObject[r.ownerObject.slot];
    ++m_Linked;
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
    if (r.ownerObject.slot >= m_PerObject.size()) return;
    ObjectTasks& list = m_PerObject[r.ownerObject.slot];
    --m_Linked;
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
}

void TaskScheduler::stopOnObject(ObjectRef object, const ObjectRef* component) {
    if (object.slot >= m_PerObject.size() || !m_PerObject[object.slot].first) return;
    // Stopping unlinks (and may run code that starts or stops tasks), so collect first.
    std::vector<uint64_t> ids;
    // Lists are found by slot number alone, so the full object reference is compared as well.
    for (TaskRecord* r = m_PerObject[object.slot].first; r; r = r->nextOnObject)
        if (r->ownerObject == object && (!component || r->owner == *component)) ids.push_back(r->id);
    // Ids rather than pointers: one stop may end another collected task, whose id then finds
    // nothing.
    for (uint64_t id : ids) stop(id);
}

void TaskScheduler::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart || phase == FramePhase::Render || m_Tasks.empty()) return;
    ++m_Iterating;
    size_t count = m_Tasks.size();  // tasks started during the pass wait for the next one
    const bool endOfFrame = phase == FramePhase::EndOfFrame;
    for (size_t i = 0; i < count; ++i) {
        // The record's address stays fixed when a task started by resume() makes m_Tasks grow; an
        // iterator into m_Tasks would not survive that.
        TaskRecord& r = *m_Tasks[i];
        if (r.finished || r.running || !r.current) continue;
        // End-of-frame waits belong to the last pass alone and all others to the earlier ones. A
        // task that awaits EndOfFrame again during that pass has had its turn and waits for the
        // next frame's.
        if ((r.kind == WaitKind::EndOfFrame) != endOfFrame) continue;
        if (isDue(r, phase)) resume(r);
    }
    --m_Iterating;
    if (m_Iterating == 0) compact();
}

// Also returns finished records that are not yet compacted; find() filters those out.
TaskRecord* TaskScheduler::lookup(uint64_t id) const {
    uint32_t slot = uint32_t(id);
    if (id == 0 || slot >= m_SlotUses.size()) return nullptr;
    TaskRecord* r = &recordAt(slot);
    return r->id == id ? r : nullptr;
}

TaskRecord* TaskScheduler::find(uint64_t id) const {
    TaskRecord* r = lookup(id);
    return r && !r->finished ? r : nullptr;
}

// Does nothing for an unknown or ended id. A task that stops itself runs on to its next wait and
// counts as running until then.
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
    // Without a game object there is no list to look in, so every record is checked.
    std::vector<uint64_t> ids;
    for (TaskRecord* r : m_Tasks)
        if (!r->finished && r->owner == ref) ids.push_back(r->id);
    for (uint64_t id : ids) stop(id);
}

// Replaces an earlier listener; values already yielded are not sent again.
void TaskScheduler::setYieldListener(uint64_t id, std::function<void(const std::any&)> fn) {
    TaskRecord* r = find(id);
    if (!r) return;
    if (!r->yield) r->yield = std::make_unique<TaskYield>();
    r->yield->listener = std::move(fn);
}

bool TaskScheduler::isRunning(uint64_t id) const { return find(id) != nullptr; }

// The last value stays readable after the task ends, until its record is compacted; then the
// result is null. A task that has not yielded gives an empty value instead.
const std::any* TaskScheduler::currentValue(uint64_t id) const {
    TaskRecord* r = lookup(id);
    static const std::any kNothingYielded;
    if (!r) return nullptr;
    return r->yield ? &r->yield->value : &kNothingYielded;
}

size_t TaskScheduler::runningCount() const { return m_Tasks.size() - m_Finished; }

void TaskScheduler::onObjectDeactivated(GameObject* obj) {
    if (m_Linked == 0) return;
    stopOnObject(obj->ref(), nullptr);
}

void TaskScheduler::onComponentDestroyed(Component* component) {
    // m_Linked counts tasks on all objects, so without tasks a destroyed component costs one
    // comparison.
    if (m_Linked == 0 || !component->gameObject()) return;
    ObjectRef ref = component->ref();
    stopOnObject(component->gameObject()->ref(), &ref);
}

}  // namespace bv
