#pragma once
// A component with an enabled switch and the engine life cycle:
//   Awake      once, when the object is first active in the hierarchy (at once when added to one)
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update (in the first frame it is active and enabled)
//   FixedUpdate / Update / LateUpdate   every frame while active and enabled (when declared)
//   OnDisable  each time it stops being active and enabled (also before destruction)
//   OnDestroy  once, when destroyed, if Awake ran
// Deactivating the object (or a parent) ends its frame tasks; disabling the behaviour does not.
#include <cstdint>

#include "engine/core/Component.h"

namespace bv {

class Engine;

class Behaviour : public Component {
public:
    // Which per-frame hooks a subclass wants; only those are called.
    enum UpdateFlags : uint8_t { kNoUpdates = 0, kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };

    std::string_view typeName() const override { return "Behaviour"; }
    bool isBehaviour() const override { return true; }

    bool enabled() const { return m_Enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_Running; }
    bool hasStarted() const { return m_Started; }
    bool hasAwoken() const { return m_Awoken; }
    uint8_t updateFlags() const { return m_UpdateFlags; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

protected:
    explicit Behaviour(uint8_t updateFlags = kNoUpdates) : m_UpdateFlags(updateFlags) {}
    void destroyNow() override;

private:
    friend class GameObject;
    friend class Engine;
    void doAwake();
    void doEnable();
    void doDisable();
    void doStart();
    void doDestroyHooks();

    uint8_t m_UpdateFlags;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_Running = false;  // OnEnable ran and OnDisable did not yet
    bool m_DestroyHooksRun = false;
    int m_UpdaterIndex[3] = {-1, -1, -1};  // slot in each per-hook list of the engine
};

}  // namespace bv
