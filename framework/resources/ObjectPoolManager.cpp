/*
 * Lends out copies of registered templates and takes them back for reuse. Registration makes a
 * pool entry at once and fills it when the template arrives. A request wakes a sleeping copy or
 * makes a new one, Release puts it back to sleep under the root, and a task that ticks about once
 * a second trims idle pools. Two maps under the same name hold the state, one for the pool's
 * settings and template, the other for its instance records. Tasks look both up again after
 * waiting, because pools can be released meanwhile.
 */
#include "framework/resources/ObjectPoolManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

ObjectPoolManager* App::objectPoolManager() { return Instance().GetManager<ObjectPoolManager>("ObjectPoolManager"); }

namespace {

// An exception from the receiver is logged here and does not travel into the task that hands out
// the instance.
void CallBack(const ObjectPoolManager::InstanceCallback& callback, GameObject* instance) {
    if (!callback) return;
    try {
        callback(instance);
    } catch (...) {
        Debugger::LogException(std::current_exception());
    }
}

}  // namespace

ObjectPoolManager::ObjectPoolManager() = default;
ObjectPoolManager::~ObjectPoolManager() = default;

// Without an engine the clock stands at 0, so no pool with a positive cleanDuration comes due.
double ObjectPoolManager::Now() {
    Engine* engine = Engine::current();
    return engine ? engine->time().time : 0.0;
}

void ObjectPoolManager::InitObjectPool() {
    GameObject* found = GameObject::Find(kPoolRootName);
    // Adopts a root already in the scene; a different one held from before is destroyed.
    if (m_ObjectPool && m_ObjectPool.get() != found) Object::Destroy(m_ObjectPool.get());
    if (!found) found = GameObject::Create(kPoolRootName);
    m_ObjectPool = found;
    found->transform()->setLocalScale({1, 1, 1});
    found->transform()->setLocalPosition({0, 0, 0});
    StartAutoClean();
}

void ObjectPoolManager::ReleaseObjectPool() {
    m_ObjectMap.clear();
    m_ObjectInstanceMap.clear();
    m_AutoClean = false;
}

void ObjectPoolManager::StartAutoClean() {
    // Set even when no task can be started below, so IsAutoClean tells what was asked for, not
    // that a task runs.
    m_AutoClean = true;
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debugger::LogError("ObjectPoolManager is not active: no clean-up task");
        return;
    }
    StartTask(this, AutoClean());
}

// False for an unknown pool as well as for one still loading.
bool ObjectPoolManager::ReadyInstantiate(const std::string& name) const {
    auto it = m_ObjectMap.find(name);
    return it != m_ObjectMap.end() && it->second.isTemplateLoaded();
}

const PoolObjectState* ObjectPoolManager::FindPool(const std::string& name) const {
    auto it = m_ObjectMap.find(name);
    return it == m_ObjectMap.end() ? nullptr : &it->second;
}

const std::vector<PoolInstanceState>* ObjectPoolManager::Instances(const std::string& name) const {
    auto it = m_ObjectInstanceMap.find(name);
    return it == m_ObjectInstanceMap.end() ? nullptr : &it->second;
}

Transform* ObjectPoolManager::RootTransform() {
    // NOTE: hand-outs before InitObjectPool still get a root, without a clean-up task.
    if (!m_ObjectPool) {
        GameObject* found = GameObject::Find(kPoolRootName);
        m_ObjectPool = found ? found : GameObject::Create(kPoolRootName);
    }
    return m_ObjectPool->transform();
}

// Refuses a max of 0 or less and a max below min: 0 and 0 fails, and so does 5 and 3.
bool ObjectPoolManager::CheckLimits(int32_t min, int32_t max) const {
    if (max < min || max <= 0) {
        Debugger::LogError("ObjectPool Max must > 0!");
        return false;
    }
    return true;
}

GameObject* ObjectPoolManager::MakeCopy(const PoolObjectState& pool) {
    if (!pool.isTemplateLoaded()) return nullptr;
    Transform* root = RootTransform();
    GameObject* copy = pool.gameObject->Instantiate(root);
    if (!copy) {
        Debugger::LogError("ObjectPool cannot copy the template of " + pool.name);
        return nullptr;
    }
    copy->SetActive(false);
    // Moves the copy under the root if Instantiate left it elsewhere.
    if (copy->transform()->parent() != root) copy->transform()->SetParent(root);
    return copy;
}

// Both ways of registering end here. It stores the template and fills the pool up to min with
// sleeping copies; a null prefab changes nothing.
void ObjectPoolManager::OnTemplateLoaded(const std::string& name, const std::string& resourcePath,
                                         std::shared_ptr<ObjectTemplate> prefab) {
    auto pool = m_ObjectMap.find(name);
    // Forgotten (or registered anew for another template) while it loaded.
    if (!prefab || pool == m_ObjectMap.end() || pool->second.resource != resourcePath || pool->second.gameObject) return;
    pool->second.gameObject = std::move(prefab);
    auto& list = m_ObjectInstanceMap[name];
    for (int32_t i = 0; i < pool->second.min; ++i) {
        GameObject* copy = MakeCopy(pool->second);
        if (!copy) break;
        copy->transform()->setLocalPosition({0, 0, 0});
        copy->setName(name);
        // stateId -1 marks a copy that has not been handed out yet; Wake replaces it.
        list.push_back({name, -1, copy, PoolInstanceStateType::Sleep});
    }
}

void ObjectPoolManager::RegisteObject(const std::string& name, const std::string& resourcePath, int32_t min,
                                      int32_t max, float cleanDuration, std::function<void()> call) {
    // A second registration under the same name is ignored, and its call never runs.
    if (HasRegisted(name) || !CheckLimits(min, max)) return;
    // The entry exists before the load starts, so a request made meanwhile finds the pool and can
    // wait for its template. The current time starts the idle period.
    m_ObjectMap[name] = PoolObjectState{name, min, max, cleanDuration, nullptr, resourcePath, Now()};
    m_ObjectInstanceMap[name];
    ResourceManager* resources = App::resourceManager();
    if (!resources) {
        Debugger::LogError("ObjectPool needs the ResourceManager to load " + resourcePath);
        return;
    }
    // The resource manager may call back after this manager is gone.
    Handle<ObjectPoolManager> self(this);
    resources->LoadPrefab(resourcePath, [self, name, resourcePath, call = std::move(call)](std::shared_ptr<ObjectTemplate> prefab) {
        if (!prefab || !self) return;
        self->OnTemplateLoaded(name, resourcePath, std::move(prefab));
        // Asked again because OnTemplateLoaded may have turned the prefab down.
        if (self->ReadyInstantiate(name) && call) call();
    });
}

void ObjectPoolManager::RegisteObjectSync(const std::string& name, const std::string& resourcePath, int32_t min,
                                          int32_t max, float cleanDuration) {
    if (HasRegisted(name) || !CheckLimits(min, max)) return;
    m_ObjectMap[name] = PoolObjectState{name, min, max, cleanDuration, nullptr, resourcePath, Now()};
    m_ObjectInstanceMap[name];
    ResourceManager* resources = App::resourceManager();
    if (!resources) {
        Debugger::LogError("ObjectPool needs the ResourceManager to load " + resourcePath);
        return;
    }
    OnTemplateLoaded(name, resourcePath, resources->LoadPrefabSync(resourcePath));
}

// The sleeping pointer in the result points into list, so it must be used before anything is added
// to or erased from that list.
ObjectPoolManager::Scan ObjectPoolManager::ScanPool(std::vector<PoolInstanceState>& list) {
    // NOTE: an instance its user destroyed is dropped here; handing it out would give a null.
    std::erase_if(list, [](const PoolInstanceState& r) { return !r.gameObject; });
    Scan scan;
    for (auto& record : list) {
        if (record.state == PoolInstanceStateType::Active) {
            ++scan.active;
            // highest starts at 0, so with no active instance the next id is 1; with active ids 2
            // and 5 it is 6. Ids of sleeping records are not counted.
            scan.highest = std::max(scan.highest, record.stateId);
        } else {
            scan.sleeping = &record;
        }
    }
    return scan;
}

void ObjectPoolManager::Instantiate(const std::string& name, InstanceCallback callback) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debugger::LogError("ObjectPoolManager is not active, dropped: Instantiate " + name);
        return;
    }
    StartTask(this, OnInstantiate(name, std::move(callback)));
}

// Marks the record as in use but leaves the object inactive. The record must have a living object,
// which ScanPool ensures by dropping the others.
GameObject* ObjectPoolManager::Wake(PoolInstanceState& record, int32_t stateId, const std::string& name) {
    record.state = PoolInstanceStateType::Active;
    record.stateId = stateId;
    GameObject* instance = record.gameObject.get();
    instance->setName(name);
    return instance;
}

// name and callback are taken by value, because the task can outlive the caller's variables while
// it is suspended.
Task ObjectPoolManager::OnInstantiate(std::string name, InstanceCallback callback) {
    if (!HasRegisted(name)) {
        Debugger::LogError("ObjectPool No Registe:" + name);
        co_return;
    }
    // This reference and the scan's pointer are used only before the first co_await; during a wait
    // the maps may change.
    auto& list = m_ObjectInstanceMap[name];
    Scan scan = ScanPool(list);
    const int32_t stateId = scan.highest + 1;
    if (scan.sleeping) {
        GameObject* instance = Wake(*scan.sleeping, stateId, name);
        // Handing out a sleeping copy restarts the pool's idle period.
        m_ObjectMap[name].lastCleanTime = Now();
        CallBack(callback, instance);
        co_return;
    }
    // max is a soft limit: passing it is logged, and a copy is made all the same.
    if (scan.active >= m_ObjectMap[name].max) Debugger::LogDebug("ObjectPool Out MaxLimit:" + name);

    while (true) {
        auto pool = m_ObjectMap.find(name);
        // NOTE: a pool forgotten while waiting has no template to wait for.
        if (pool == m_ObjectMap.end()) co_return;
        if (pool->second.isTemplateLoaded()) break;
        co_await EndOfFrame{};
    }
    // The lookup cannot fail here, since the loop has just found the pool and nothing has waited
    // since. The handle turns null if the copy is destroyed during the next wait.
    Handle<GameObject> copy = MakeCopy(m_ObjectMap[name]);
    if (!copy) co_return;
    co_await NextFrame{};
    if (!copy) {
        Debugger::LogDebug("GameObject has been destroyed: " + name);
        co_return;
    }
    copy->transform()->setLocalPosition({0, 0, 0});
    auto instances = m_ObjectInstanceMap.find(name);
    auto pool = m_ObjectMap.find(name);
    // The pool was released during the wait. The copy has no record yet, so nothing else would
    // clean it up.
    if (instances == m_ObjectInstanceMap.end() || pool == m_ObjectMap.end()) {
        Object::Destroy(copy.get());
        co_return;
    }
    instances->second.push_back({name, stateId, copy, PoolInstanceStateType::Active});
    copy->setName(name);
    pool->second.lastCleanTime = Now();
    CallBack(callback, copy.get());
}

// Does the same work as OnInstantiate within the call: it waits neither for the template nor for a
// frame, and the caller gets the copy as the return value, still inactive.
GameObject* ObjectPoolManager::InstantiateSync(const std::string& name) {
    auto pool = m_ObjectMap.find(name);
    if (pool == m_ObjectMap.end()) {
        Debugger::LogError("ObjectPool No Registe:" + name);
        return nullptr;
    }
    auto& list = m_ObjectInstanceMap[name];
    Scan scan = ScanPool(list);
    const int32_t stateId = scan.highest + 1;
    if (scan.sleeping) return Wake(*scan.sleeping, stateId, name);
    if (scan.active >= pool->second.max) Debugger::LogDebug("ObjectPool Out MaxLimit:" + name);
    GameObject* copy = MakeCopy(pool->second);
    if (!copy) return nullptr;
    copy->transform()->setLocalPosition({0, 0, 0});
    copy->setName(name);
    list.push_back({name, stateId, copy, PoolInstanceStateType::Active});
    return copy;
}

void ObjectPoolManager::Release(const std::string& name, GameObject* instanceObject) {
    auto instances = m_ObjectInstanceMap.find(name);
    if (!HasRegisted(name) || instances == m_ObjectInstanceMap.end() || IsNull(instanceObject)) return;
    bool found = false;
    for (auto& record : instances->second) {
        if (record.gameObject.get() != instanceObject) continue;
        record.state = PoolInstanceStateType::Sleep;
        found = true;
    }
    // An object that has no record in this pool is left untouched.
    if (!found) return;
    instanceObject->SetActive(false);
    // The receiver may have moved the instance under another parent, so it goes back under the
    // root.
    instanceObject->transform()->SetParent(RootTransform());
}

Task ObjectPoolManager::AutoClean() {
    // The first tick runs at once. The flag is read after each wait, so a stopped task ends
    // without another tick.
    do {
        CleanTick();
        co_await WaitSeconds{1.0f};
    } while (m_AutoClean);
}

void ObjectPoolManager::CleanTick() {
    const double now = Now();
    for (auto& [name, pool] : m_ObjectMap) {
        // A cleanDuration of 0 or less turns trimming off. With a last time of 10 and a duration
        // of 30, the pool is passed over until the clock reaches 40.
        if (pool.cleanDuration <= 0 || now - pool.lastCleanTime < pool.cleanDuration) continue;
        // Restarted even when nothing gets trimmed, so the next look comes a full duration later.
        pool.lastCleanTime = now;
        auto instances = m_ObjectInstanceMap.find(name);
        if (instances == m_ObjectInstanceMap.end()) continue;
        auto& list = instances->second;
        // Dead records go first, otherwise they would count towards min.
        std::erase_if(list, [](const PoolInstanceState& r) { return !r.gameObject; });
        if (int(list.size()) <= pool.min) continue;
        std::vector<size_t> collected;
        // Active instances count towards min but are never collected. With min 2 and five records
        // of which only index 1 is active, indexes 0, 2 and 3 are collected; then 5 > 2 + 3 fails
        // and two records remain.
        for (size_t i = 0; i < list.size() && int(list.size()) > pool.min + int(collected.size()); ++i)
            if (list[i].state == PoolInstanceStateType::Sleep) collected.push_back(i);
        // Last collected first, so the earlier indexes stay valid.
        for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
            Object::Destroy(list[*it].gameObject.get());
            list.erase(list.begin() + std::ptrdiff_t(*it));
        }
    }
}

}  // namespace bv::fw
