#include "framework/scripting/LuaLooper.h"

#include "engine/core/EngineTypes.h"
#include "engine/lua/LuaState.h"

namespace bv::fw {

// NOTE: the script frame tasks are stepped by the manager's hosting task, not by this driver.
void LuaLooper::SetState(LuaState* state) { m_Driver = state ? std::make_shared<LuaFrameDriver>(*state) : nullptr; }

// A script may destroy this component (or its object) during the call: the local copy keeps the
// driver, and nothing here touches the component afterwards.
void LuaLooper::Update() {
    if (auto driver = m_Driver) driver->update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
    if (auto driver = m_Driver) driver->lateUpdate();
}

void LuaLooper::FixedUpdate() {
    if (auto driver = m_Driver) driver->fixedUpdate(Time::fixedDeltaTime());
}

}  // namespace bv::fw
