/*
 * Passes control and pointer events to one script function, and for a long click holds the call
 * back until the release shows how long the press lasted.
 */
#include "framework/scripting/LuaEventCall.h"

#include "engine/core/EngineTypes.h"
#include "framework/scripting/LuaEvent.h"

namespace bv::fw {

LuaEventCall::LuaEventCall(GameObject* o, LuaEvent* super, LuaCallback callback)
    : obj(o), eventSuper(super), m_Callback(std::move(callback)) {}

LuaEventCall::~LuaEventCall() { Release(); }

void LuaEventCall::Call() {
    if (IsLive()) m_Callback.Call(obj.get());
}

void LuaEventCall::Call(const std::string& text) {
    if (IsLive()) m_Callback.Call(obj.get(), text);
}

void LuaEventCall::Call(const PointerEventData& data) {
    if (IsLive()) m_Callback.Call(obj.get(), data);
}

void LuaEventCall::OnPointerDown(const PointerEventData& data) {
    const float now = float(Time::time());
    if (customEventType == CustomEventType::LongClick) {
        // Clears the result of the previous press; the script hears nothing until the release.
        longClicked = false;
        lastTime = now;
        return;
    }
    lastTime = now;
    Call(data);
}

void LuaEventCall::OnPointerUpOrExit(const PointerEventData& data) {
    const float now = float(Time::time());
    if (customEventType == CustomEventType::LongClick) {
        // With the default 0.5, a press at 10.0 released at 10.6 calls the script, one released at
        // 10.3 does not. Zeroing lastTime afterwards keeps an exit followed by an up from calling
        // twice.
        if (lastTime > 0 && now - lastTime >= longClickTime) {
            Call(data);
            longClicked = true;
        }
        lastTime = 0;
        return;
    }
    Call(data);
}

void LuaEventCall::Release() { m_Callback.Release(); }

}  // namespace bv::fw
