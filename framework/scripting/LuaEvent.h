#pragma once
// Binds script functions to the touches of the object it sits on: click, long click, pointer
// down and exit, the drag family and an input field's text changes. Each kind has one binding
// slot; binding again replaces (and disposes) the old one. Clicks come through the object's
// event trigger (added when the object has no button) and through its button, so an object with
// both hears one click twice. A long press (0.5 s or more) calls the long-click function and
// suppresses the click of the same release.
#include <map>
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "framework/scripting/LuaEventCall.h"

namespace bv::fw {

class LuaEvent : public Behaviour {
public:
    LuaEvent() = default;
    ~LuaEvent() override;
    std::string_view typeName() const override { return "LuaEvent"; }

    // The object's LuaEvent, added when missing; null for a null or destroyed object.
    static LuaEvent* GetEvent(GameObject* obj);

    // The object's event trigger, found or added on first need.
    EventTrigger* mEvent();
    Button* mButton() const;
    InputField* mInputField() const;

    std::shared_ptr<LuaEventCall> mClick, mValueChanged, mBeginDrag, mDrag, mEndDrag, mPointerDown, mPointerExit,
        mLongClick;
    std::map<CustomEventType, std::shared_ptr<LuaEventCall>> customEventTypeBinded;

    void BindClick(LuaCallback callback);
    void BindValueChanged(LuaCallback callback);
    void BindBeginDrag(LuaCallback callback);
    void BindDrag(LuaCallback callback);
    void BindEndDrag(LuaCallback callback);
    void BindPointerDown(LuaCallback callback);
    void BindPointerExit(LuaCallback callback);
    void BindLongClick(LuaCallback callback);

    void RemoveClick();
    void RemoveValueChanged();
    void RemoveBeginDrag();
    void RemoveDrag();
    void RemoveEndDrag();
    void RemovePointerDown();
    void RemovePointerExit();
    void RemoveLongClick();

    // Runs the click binding as if the object had been clicked.
    void OnClick();

    // Releases every binding; the entries go away with the object.
    void OnDestroy() override;

private:
    std::shared_ptr<LuaEventCall> make(LuaCallback callback);
    // An entry of that kind on the trigger whose listener calls fn(binding, data).
    template <class F>
    std::shared_ptr<EventTrigger::Entry> addEntry(const std::shared_ptr<LuaEventCall>& call, EventTriggerType type, F fn);
    void bindDragKind(std::shared_ptr<LuaEventCall>& slot, EventTriggerType type, LuaCallback callback);
    // Unregisters what the binding added, disposes it and empties the slot.
    void remove(std::shared_ptr<LuaEventCall>& slot);
    void clickNow(LuaEventCall& call);

    Handle<EventTrigger> m_Trigger;
};

}  // namespace bv::fw
