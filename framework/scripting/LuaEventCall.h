#pragma once
// One script binding of a LuaEvent: the object, the script table and function, the event-trigger
// entries and control listeners it registered, and the press timing of a long click. It calls
// only while both the table and the function are alive, so a binding made without a table never
// calls.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/PointerEventData.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class LuaEvent;

enum class CustomEventType { None = 0, LongClick = 1 };

class LuaEventCall {
public:
    static constexpr float kLongClickTime = 0.5f;

    LuaEventCall(GameObject* obj, LuaEvent* eventSuper, LuaCallback callback);
    ~LuaEventCall();
    LuaEventCall(const LuaEventCall&) = delete;
    LuaEventCall& operator=(const LuaEventCall&) = delete;

    Handle<GameObject> obj;
    Handle<LuaEvent> eventSuper;
    std::shared_ptr<EventTrigger::Entry> entry, entry1, entry2, entry3;
    CustomEventType customEventType = CustomEventType::None;
    float lastTime = 0;  // game time of the last press, 0 when none
    float longClickTime = kLongClickTime;
    bool longClicked = false;
    // Listener ids on the object's button and input field (0 = none).
    int buttonListener = 0;
    int inputFieldListener = 0;

    LuaRef self() const { return m_Callback.super; }
    LuaRef call() const { return m_Callback.call; }
    // Both the table and the function are there.
    bool IsLive() const { return m_Callback.super.isTable() && m_Callback.call.isFunction(); }

    // function(table, obj)
    void Call();
    // function(table, obj, text)
    void Call(const std::string& text);
    // function(table, obj, event data)
    void Call(const PointerEventData& data);

    // The pointer rules of this binding's kind: a long click measures the press, other bindings
    // record the press time and call at once.
    void OnPointerDown(const PointerEventData& data);
    void OnPointerUpOrExit(const PointerEventData& data);

    // Disposes the script function and table; the binding never calls again.
    void Release();

private:
    LuaCallback m_Callback;
};

}  // namespace bv::fw
