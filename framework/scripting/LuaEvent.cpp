/*
 * Binds script functions to the UI events of one object. Each Bind method first removes the
 * previous binding of its slot, wraps the callback in a LuaEventCall, attaches it to the
 * EventTrigger, Button or InputField, and stores it in the slot. The listeners hold weak
 * references, so the slot is what keeps a binding alive. Click and long click are linked: clickNow
 * looks at the long-click binding before it calls the script. Removal detaches the listeners
 * before it releases the script references.
 */
#include "framework/scripting/LuaEvent.h"

#include "engine/core/GameObject.h"

namespace bv::fw {

namespace {

// Null when the event carries no pointer data; callers then skip the script call.
const PointerEventData* AsPointer(const BaseEventData& data) { return dynamic_cast<const PointerEventData*>(&data); }

}  // namespace

// Releases the script references even if OnDestroy was not called earlier. The slots stay filled
// after OnDestroy, so a call can be released twice and has to tolerate it.
LuaEvent::~LuaEvent() { OnDestroy(); }

// Returns the object's existing LuaEvent if it has one, so repeated calls share the same bindings;
// a null object gives null.
LuaEvent* LuaEvent::GetEvent(GameObject* obj) {
    if (IsNull(obj)) return nullptr;
    if (auto* e = obj->GetComponent<LuaEvent>()) return e;
    return obj->AddComponent<LuaEvent>();
}

// Looks up the trigger on first use, adding one if the object has none, and keeps a handle to it.
// If that trigger is destroyed, the handle gives null and the search runs again.
EventTrigger* LuaEvent::mEvent() {
    if (EventTrigger* t = m_Trigger.get()) return t;
    GameObject* obj = gameObject();
    if (!obj) return nullptr;
    EventTrigger* t = obj->GetComponent<EventTrigger>();
    if (!t) t = obj->AddComponent<EventTrigger>();
    m_Trigger = t;
    return t;
}

Button* LuaEvent::mButton() const { return gameObject() ? gameObject()->GetComponent<Button>() : nullptr; }

InputField* LuaEvent::mInputField() const {
    return gameObject() ? gameObject()->GetComponent<InputField>() : nullptr;
}

std::shared_ptr<LuaEventCall> LuaEvent::make(LuaCallback callback) {
    return std::make_shared<LuaEventCall>(gameObject(), this, std::move(callback));
}

template <class F>
std::shared_ptr<EventTrigger::Entry> LuaEvent::addEntry(const std::shared_ptr<LuaEventCall>& call, EventTriggerType type, F fn) {
    EventTrigger* trigger = mEvent();
    if (!trigger) return nullptr;
    auto entry = trigger->AddEntry(type);
    // Weak: the entry lives on the trigger, the binding in its slot; neither keeps the other.
    std::weak_ptr<LuaEventCall> weak = call;
    // The locked pointer holds the call until fn returns, so a script that removes its own binding
    // does not destroy the call while it is running.
    entry->callback.AddListener([weak, fn](BaseEventData& data) {
        if (auto c = weak.lock()) fn(*c, data);
    });
    return entry;
}

void LuaEvent::clickNow(LuaEventCall& call) {
    // A long press that fired its long click is no click; the flag holds until the next press.
    auto it = customEventTypeBinded.find(CustomEventType::LongClick);
    // Without a long-click binding the map has no such entry and the click goes through.
    if (it != customEventTypeBinded.end() && it->second && it->second->longClicked) return;
    call.Call();
}

void LuaEvent::BindClick(LuaCallback callback) {
    RemoveClick();
    auto call = make(std::move(callback));
    Button* button = mButton();
    // A button on an object without an EventTrigger is served by its click listener alone, so no
    // trigger is added to it. Without a button, the PointerClick entry is the only source and
    // addEntry creates the trigger if needed.
    if (!button || gameObject()->GetComponent<EventTrigger>())
        call->entry = addEntry(call, EventTriggerType::PointerClick, [self = Handle<LuaEvent>(this)](LuaEventCall& c, BaseEventData&) {
            if (LuaEvent* e = self.get()) e->clickNow(c);
        });
    if (button) {
        std::weak_ptr<LuaEventCall> weak = call;
        Handle<LuaEvent> self = this;
        call->buttonListener = button->onClick().AddListener([weak, self] {
            auto c = weak.lock();
            if (LuaEvent* e = self.get(); c && e) e->clickNow(*c);
        });
    }
    // Storing the call is essential: the listeners hold it weakly, and it would expire at the end
    // of this method.
    mClick = call;
}

void LuaEvent::BindValueChanged(LuaCallback callback) {
    RemoveValueChanged();
    auto call = make(std::move(callback));
    // On an object without an input field the binding is still stored, but nothing fires it.
    if (InputField* field = mInputField()) {
        std::weak_ptr<LuaEventCall> weak = call;
        call->inputFieldListener = field->onValueChanged().AddListener([weak](std::string text) {
            if (auto c = weak.lock()) c->Call(text);
        });
    }
    mValueChanged = call;
}

// Shared by the three drag kinds. The slot is passed by reference, so each kind replaces only its
// own binding.
void LuaEvent::bindDragKind(std::shared_ptr<LuaEventCall>& slot, EventTriggerType type, LuaCallback callback) {
    remove(slot);
    auto call = make(std::move(callback));
    call->entry = addEntry(call, type, [](LuaEventCall& c, BaseEventData& data) {
        if (const PointerEventData* p = AsPointer(data)) c.Call(*p);
    });
    slot = call;
}

void LuaEvent::BindBeginDrag(LuaCallback callback) { bindDragKind(mBeginDrag, EventTriggerType::BeginDrag, std::move(callback)); }
void LuaEvent::BindDrag(LuaCallback callback) { bindDragKind(mDrag, EventTriggerType::Drag, std::move(callback)); }
void LuaEvent::BindEndDrag(LuaCallback callback) { bindDragKind(mEndDrag, EventTriggerType::EndDrag, std::move(callback)); }

void LuaEvent::BindPointerDown(LuaCallback callback) {
    RemovePointerDown();
    auto call = make(std::move(callback));
    // The press goes to the call's OnPointerDown, not straight to Call as the drag kinds do.
    call->entry = addEntry(call, EventTriggerType::PointerDown, [](LuaEventCall& c, BaseEventData& data) {
        if (const PointerEventData* p = AsPointer(data)) c.OnPointerDown(*p);
    });
    mPointerDown = call;
}

void LuaEvent::BindPointerExit(LuaCallback callback) {
    RemovePointerExit();
    auto call = make(std::move(callback));
    call->entry = addEntry(call, EventTriggerType::PointerExit, [](LuaEventCall& c, BaseEventData& data) {
        if (const PointerEventData* p = AsPointer(data)) c.OnPointerUpOrExit(*p);
    });
    mPointerExit = call;
}

void LuaEvent::BindLongClick(LuaCallback callback) {
    RemoveLongClick();
    auto call = make(std::move(callback));
    call->customEventType = CustomEventType::LongClick;
    auto down = [](LuaEventCall& c, BaseEventData& data) {
        if (const PointerEventData* p = AsPointer(data)) c.OnPointerDown(*p);
    };
    // Used for both PointerUp and PointerExit, so sliding off the object ends the press just as
    // lifting the finger does.
    auto release = [](LuaEventCall& c, BaseEventData& data) {
        if (const PointerEventData* p = AsPointer(data)) c.OnPointerUpOrExit(*p);
    };
    call->entry = addEntry(call, EventTriggerType::PointerDown, down);
    call->entry1 = addEntry(call, EventTriggerType::PointerUp, release);
    call->entry2 = addEntry(call, EventTriggerType::PointerExit, release);
    // The map entry is how clickNow finds this binding. The call is now owned by both the map and
    // the slot, and remove has to clear both.
    customEventTypeBinded[CustomEventType::LongClick] = call;
    mLongClick = call;
}

void LuaEvent::remove(std::shared_ptr<LuaEventCall>& slot) {
    if (!slot) return;
    LuaEventCall& c = *slot;
    // Uses the stored handle and not mEvent(), which would add a trigger to an object that has
    // none just to remove entries from it.
    if (EventTrigger* trigger = m_Trigger.get())
        for (auto* e : {&c.entry, &c.entry1, &c.entry2, &c.entry3})
            if (*e) trigger->RemoveEntry(e->get());
    c.entry = c.entry1 = c.entry2 = c.entry3 = nullptr;
    if (c.buttonListener)
        if (Button* b = mButton()) b->onClick().RemoveListener(c.buttonListener);
    if (c.inputFieldListener)
        if (InputField* f = mInputField()) f->onValueChanged().RemoveListener(c.inputFieldListener);
    // Zero means that no listener is registered, which is what the tests above rely on.
    c.buttonListener = c.inputFieldListener = 0;
    // Erases by identity, so only the map entry for this very call goes. A long-click entry left
    // behind would let its flag go on suppressing clicks. erase returns the next iterator, which
    // keeps the loop valid.
    for (auto it = customEventTypeBinded.begin(); it != customEventTypeBinded.end();)
        it = it->second == slot ? customEventTypeBinded.erase(it) : std::next(it);
    c.Release();
    // Comes last because c refers to the object this slot owns.
    slot.reset();
}

void LuaEvent::RemoveClick() { remove(mClick); }
void LuaEvent::RemoveValueChanged() { remove(mValueChanged); }
void LuaEvent::RemoveBeginDrag() { remove(mBeginDrag); }
void LuaEvent::RemoveDrag() { remove(mDrag); }
void LuaEvent::RemoveEndDrag() { remove(mEndDrag); }
void LuaEvent::RemovePointerDown() { remove(mPointerDown); }
void LuaEvent::RemovePointerExit() { remove(mPointerExit); }
void LuaEvent::RemoveLongClick() { remove(mLongClick); }

// Lets code trigger the click binding directly; the long-click check still applies, and nothing
// happens when no click is bound.
void LuaEvent::OnClick() {
    if (mClick) clickNow(*mClick);
}

void LuaEvent::OnDestroy() {
    // Only releases the script references; entries and listeners stay attached. A long click is
    // reached twice, here and through the map below.
    for (auto* slot : {&mClick, &mValueChanged, &mBeginDrag, &mDrag, &mEndDrag, &mPointerDown, &mPointerExit, &mLongClick})
        if (*slot) (*slot)->Release();
    for (auto& [type, call] : customEventTypeBinded)
        if (call) call->Release();
}

}  // namespace bv::fw
