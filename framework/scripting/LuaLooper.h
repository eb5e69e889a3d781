#pragma once
// The per-frame driver as a component on the manager's object: forwards Update, LateUpdate and
// FixedUpdate to the scripts. Script errors are logged and the frame goes on.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/lua/LuaFrameDriver.h"

namespace bv::fw {

class LuaLooper : public Behaviour {
public:
    LuaLooper() : Behaviour(kUpdate | kLateUpdate | kFixedUpdate) {}
    std::string_view typeName() const override { return "LuaLooper"; }

    void SetState(LuaState* state);
    LuaFrameDriver* driver() const { return m_Driver.get(); }

    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    // Shared so a frame in progress keeps it when a script destroys this component.
    std::shared_ptr<LuaFrameDriver> m_Driver;
};

}  // namespace bv::fw
