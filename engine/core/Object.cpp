/*
 * Gives every object a slot in one process-wide table on construction and takes the slot back on
 * destruction. A weak reference pairs a slot index with a generation, and resolving it yields the
 * object only while both still match. Construction, destruction and lookup share the table without
 * a lock, so they must not run concurrently.
 */
#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Engine.h"

namespace bv {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // 1-based index of the next free slot, 0 = none
};

// Slot 0 is never used, so a default ObjectRef is null.
struct Registry {
    std::vector<Slot> slots{1};
    uint32_t freeHead = 0;
    uint32_t freeTail = 0;
    size_t live = 0;
    int nextInstanceId = 1;
};

// Never destroyed: objects held by static caches die at process exit, after any static here would.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    uint32_t slot;
    // FIFO reuse spreads generation growth over all slots.
    if (r.freeHead != 0) {
        slot = r.freeHead;
        r.freeHead = r.slots[slot].nextFree;
        if (r.freeHead == 0) r.freeTail = 0;
    } else {
        slot = static_cast<uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    // Taken only after emplace_back, because growing the vector can move the slots and would leave
    // an earlier reference dangling.
    Slot& s = r.slots[slot];
    s.object = this;
    s.nextFree = 0;
    m_Slot = slot;
    m_Generation = s.generation;
    m_InstanceId = r.nextInstanceId++;
    ++r.live;
}

Object::Object(std::string name) : Object() { m_Name = std::move(name); }

Object::~Object() { unregister(); }

void Object::unregister() {
    // Destruction usually arrives here twice, from destroyNow and then the destructor; the cleared
    // slot makes the second call harmless.
    if (m_Slot == 0) return;
    Registry& r = registry();
    Slot& s = r.slots[m_Slot];
    s.object = nullptr;
    // Makes outstanding references stale: one holding slot 5, generation 1 no longer matches once
    // the slot is at generation 2, even after reuse.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    if (r.freeTail != 0) {
        r.slots[r.freeTail].nextFree = m_Slot;
    } else {
        r.freeHead = m_Slot;
    }
    r.freeTail = m_Slot;
    --r.live;
    m_Slot = 0;
    m_Destroyed = true;
}

void Object::destroyNow() { unregister(); }

Object* Object::Resolve(ObjectRef ref) {
    Registry& r = registry();
    if (ref.slot == 0 || ref.slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[ref.slot];
    return s.generation == ref.generation ? s.object : nullptr;
}

Object* Object::FindByInstanceId(int id) {
    for (const Slot& s : registry().slots) {
        if (s.object && s.object->m_InstanceId == id) return s.object;
    }
    return nullptr;
}

size_t Object::LiveCount() { return registry().live; }

void Object::DestroyImmediate(Object* obj) {
    if (obj == nullptr || obj->m_Destroyed) return;
    obj->destroyNow();
}

void Object::Destroy(Object* obj, float delay) {
    if (obj == nullptr || obj->m_Destroyed) return;
    // With no current engine there is no queue to defer to, so the object is destroyed at once and
    // delay is ignored.
    if (Engine* engine = Engine::current()) {
        engine->queueDestroy(obj, delay);
    } else {
        DestroyImmediate(obj);
    }
}

}  // namespace bv
