/*
 * Links taps to controls and reports screen taps to the scripts. AddDispatcherAndReciever reuses
 * or adds the two event components and needs no listening task. Listening is one task, held in
 * listenCor and mirrored by isListen; Start, Stop and OnDisable have to keep the two in step.
 */
#include "framework/ui/UIGuidePanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "framework/core/Debugger.h"
#include "framework/scripting/EventDispatcher.h"
#include "framework/scripting/EventReciever.h"
#include "framework/scripting/LuaManager.h"

namespace bv::fw {

void UIGuidePanel::AddDispatcherAndReciever(GameObject* disObj, GameObject* recObj) {
    if (!disObj || !recObj) {
        Debugger::LogError("UIGuidePanel.AddDispatcherAndReciever: both objects are needed");
        return;
    }
    auto* dispatcher = disObj->GetComponent<EventDispatcher>();
    if (!dispatcher) dispatcher = disObj->AddComponent<EventDispatcher>();
    auto* reciever = recObj->GetComponent<EventReciever>();
    if (!reciever) reciever = recObj->AddComponent<EventReciever>();
    if (auto* trigger = recObj->GetComponent<EventTrigger>())
        reciever->m_EventTrigger.set(trigger);
    else
        reciever->m_Button.set(recObj->GetComponent<Button>());
    // The list is replaced, not extended, so a second call with the same disObj drops the earlier
    // receiver.
    dispatcher->setRecievers({reciever});
}

void UIGuidePanel::StartListenScreenClick() {
    // A second task would report each tap twice.
    if (isListen) return;
    isListen = true;
    listenCor = StartTask(this, ListenScreenClick());
}

void UIGuidePanel::StopListenScreenClick() {
    StopTask(listenCor);
    listenCor = {};
    isListen = false;
}

// With only the component disabled and the object still active, the handle and the flag stay as
// they are.
void UIGuidePanel::OnDisable() {
    Panel::OnDisable();
    // The task dies with the deactivated object; the flag follows it.
    if (!gameObject()->activeInHierarchy()) {
        listenCor = {};
        isListen = false;
    }
}

Task UIGuidePanel::ListenScreenClick() {
    // Counting releases catches a tap that went down and up within one frame.
    uint64_t seen = PointerInput::primaryReleases();
    for (;;) {
        co_await NextFrame{};
        uint64_t now = PointerInput::primaryReleases();
        // A count that goes from 5 to 7 within one frame gives one call, not two.
        if (now == seen) continue;
        seen = now;
        if (LuaManager* lua = Lua()) lua->CallFunction("SendListenScreenClickName");
    }
}

}  // namespace bv::fw
