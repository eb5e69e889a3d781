#pragma once
// Keeps reusable instances of object templates so panels, list fragments, models and effects are
// not made and destroyed over and over. Templates load through the ResourceManager; sleeping
// instances lie inactive under the "ObjectPool" root; a clean-up task trims idle pools.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/resources/PoolInstanceState.h"
#include "framework/resources/PoolObjectState.h"

namespace bv::fw {

class ObjectPoolManager : public Manager {
public:
    using InstanceCallback = std::function<void(GameObject* instance)>;

    static constexpr const char* kPoolRootName = "ObjectPool";

    ObjectPoolManager();
    ~ObjectPoolManager() override;
    std::string_view typeName() const override { return "ObjectPoolManager"; }

    // Finds or makes the pool root and starts a clean-up task (one more per call).
    void InitObjectPool();
    // Forgets every pool and stops the clean-up; instances already made stay in the scene.
    void ReleaseObjectPool();

    bool HasRegisted(const std::string& name) const { return m_ObjectMap.count(name) != 0; }
    bool ReadyInstantiate(const std::string& name) const;

    // call runs once the template has loaded and the minimum instances exist.
    void RegisteObject(const std::string& name, const std::string& resourcePath, int32_t min, int32_t max,
                       float cleanDuration, std::function<void()> call = {});
    void RegisteObjectSync(const std::string& name, const std::string& resourcePath, int32_t min, int32_t max,
                           float cleanDuration);

    // Hands an instance out; the receiver activates and parents it.
    void Instantiate(const std::string& name, InstanceCallback callback);
    // The task behind Instantiate, for a caller that waits on it.
    Task OnInstantiate(std::string name, InstanceCallback callback);
    // Null for an unknown pool or one whose template has not loaded.
    GameObject* InstantiateSync(const std::string& name);
    void Release(const std::string& name, GameObject* instanceObject);

    void StartAutoClean();
    // Every clean-up task ends at its next tick.
    void StopAutoClean() { m_AutoClean = false; }

    // State for tests and tools.
    GameObject* PoolRoot() const { return m_ObjectPool.get(); }
    const PoolObjectState* FindPool(const std::string& name) const;
    const std::vector<PoolInstanceState>* Instances(const std::string& name) const;
    bool IsAutoClean() const { return m_AutoClean; }

private:
    bool CheckLimits(int32_t min, int32_t max) const;
    void OnTemplateLoaded(const std::string& name, const std::string& resourcePath,
                          std::shared_ptr<ObjectTemplate> prefab);
    // A copy of the template, inactive under the pool root; null when it cannot be made.
    GameObject* MakeCopy(const PoolObjectState& pool);
    Transform* RootTransform();
    // Active count and highest active stateId; drops records whose instance was destroyed.
    struct Scan {
        int active = 0;
        int32_t highest = 0;
        PoolInstanceState* sleeping = nullptr;  // the last sleeping record of the list
    };
    Scan ScanPool(std::vector<PoolInstanceState>& list);
    // Hands out the scan's sleeping record as the newest active instance.
    static GameObject* Wake(PoolInstanceState& record, int32_t stateId, const std::string& name);
    Task AutoClean();
    void CleanTick();
    static double Now();

    bool m_AutoClean = true;
    std::unordered_map<std::string, PoolObjectState> m_ObjectMap;
    std::unordered_map<std::string, std::vector<PoolInstanceState>> m_ObjectInstanceMap;
    Handle<GameObject> m_ObjectPool;
};

}  // namespace bv::fw
