#include "framework/scripting/LuaLooper.h"

#include "engine/core/EngineTypes.h"
#include "engine/lua/LuaState.h"

namespace bv::fw {

// NOTE: the script frame tasks are stepped by the manager's hosting task, not by this driver.
void LuaLooper::SetState(LuaState* state) { m_Driver = state ? std::make_unique<LuaFrameDriver>(*state) : nullptr; }

void LuaLooper::Update() {
    if (m_Driver) m_Driver->update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
    if (m_Driver) m_Driver->lateUpdate();
}

void LuaLooper::FixedUpdate() {
    if (m_Driver) m_Driver->fixedUpdate(Time::fixedDeltaTime());
}

}  // namespace bv::fw
