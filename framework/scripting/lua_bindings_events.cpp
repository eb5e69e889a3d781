// Exports of the touch side: the event bridge (LuaEvent, LuaEventCall, EventDispatcher,
// EventReciever), the event kinds and pointer data handed to script handlers, the event system's
// selection and drag threshold, and the engine's Button, Toggle, ToggleGroup and EventTrigger.
// Pointer data reaches scripts as a copy: reading it is what handlers do.
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaClass.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "framework/scripting/EventDispatcher.h"
#include "framework/scripting/EventReciever.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/LuaEvent.h"
#include "framework/scripting/LuaStaticMembers.h"

namespace bv {

// Builds the exports through which scripts see touch input. Three builder functions fill one
// LuaBindingSet, which EventLuaBindings creates on its first call and hands out by reference from
// then on. Many exports wrap an accessor in a captureless lambda, so a script's read or call lands
// straight on the engine object. Script handlers travel the other way: a self and func pair
// becomes a LuaCallback, which goes to a UiEvent, an EventTrigger entry or a LuaEvent to be called
// when the touch happens. The EventSystem exports hold no object and look up the current one on
// every use.
template <>
struct LuaEnumTraits<EventTriggerType> {
    static constexpr const char* name = "EventTriggerType";
    // Each pair ties the name a script writes to a C++ enumerator, so the numbers follow the
    // enum's own definition. Changing a string breaks the scripts that spell it, and a new
    // enumerator has no script name until it gets a pair here.
    static constexpr std::pair<const char*, EventTriggerType> values[] = {
        {"PointerEnter", EventTriggerType::PointerEnter},
        {"PointerExit", EventTriggerType::PointerExit},
        {"PointerDown", EventTriggerType::PointerDown},
        {"PointerUp", EventTriggerType::PointerUp},
        {"PointerClick", EventTriggerType::PointerClick},
        {"Drag", EventTriggerType::Drag},
        {"Drop", EventTriggerType::Drop},
        {"Scroll", EventTriggerType::Scroll},
        {"UpdateSelected", EventTriggerType::UpdateSelected},
        {"Select", EventTriggerType::Select},
        {"Deselect", EventTriggerType::Deselect},
        {"Move", EventTriggerType::Move},
        {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
        {"BeginDrag", EventTriggerType::BeginDrag},
        {"EndDrag", EventTriggerType::EndDrag},
        {"Submit", EventTriggerType::Submit},
        {"Cancel", EventTriggerType::Cancel}};
};
// Supplies the key for LuaEvent's customEventTypeBinded. A further kind would need a pair here and
// also a slot in the list which that property builds.
template <>
struct LuaEnumTraits<fw::CustomEventType> {
    static constexpr const char* name = "CustomEventType";
    static constexpr std::pair<const char*, fw::CustomEventType> values[] = {{"None", fw::CustomEventType::None},
                                                                            {"LongClick", fw::CustomEventType::LongClick}};
};

}  // namespace bv

namespace bv::fw {

namespace {

using Ref = std::optional<LuaRef>;
using Call = LuaEventCall;

// A UiEvent listener that calls func(self, ...) or func(...); answers the id to remove it with.
template <class... A>
int Listen(UiEvent<A...>& event, const Ref& self, const Ref& func) {
    // Both arguments are optional, so a script can register a method together with its object or a
    // plain function. ScriptCallback folds the two cases into one callable, and the event need not
    // tell them apart.
    LuaCallback cb = ScriptCallback(self, func);
    // The listener captures its own copy of cb, because the local one and the references self and
    // func are gone by the time the event fires. The lambda is mutable so that Call may change
    // that copy. The pack A comes from the event's type: a button click passes nothing, giving
    // func(self), while a toggle change passes its value, giving func(self, isOn).
    return event.AddListener([cb](A... args) mutable { cb.Call(args...); });
}

void addEventData(LuaBindingSet& set) {
    set.addEnum<EventTriggerType>("UI event kinds, numbered as event-trigger entries and EventReciever.PassEvent take them.");
    // Properties given two lambdas can be set by a script; those with a single getter are
    // read-only. A made-up gesture starts from New, gets for example its position and pointerId
    // set, and can then go to EventReciever.PassEvent. Fields such as dragging or pointerPress
    // then keep what the default constructor gave them. The button is cast to int, so scripts
    // compare it with a number and not with an enum name.
    set.addClass<PointerEventData>("PointerEventData")
        .doc("One pointer's gesture as a handler saw it (a copy). Positions in screen pixels, (0, 0) bottom-left. "
             "pointerId, position, delta, pressPosition and scrollDelta can be set, to hand a made-up gesture to a handler.")
        .function<[] { return PointerEventData(); }>("New")
        .property<[](const PointerEventData& d) { return d.pointerId; }, [](PointerEventData& d, int v) { d.pointerId = v; }>("pointerId")
        .memberDoc("-1, -2, -3 the mouse buttons; touches count from 0.")
        .property<[](const PointerEventData& d) { return d.position; }, [](PointerEventData& d, Vector2 v) { d.position = v; }>("position")
        .property<[](const PointerEventData& d) { return d.delta; }, [](PointerEventData& d, Vector2 v) { d.delta = v; }>("delta")
        .property<[](const PointerEventData& d) { return d.pressPosition; }, [](PointerEventData& d, Vector2 v) { d.pressPosition = v; }>("pressPosition")
        .property<[](const PointerEventData& d) { return d.scrollDelta; }, [](PointerEventData& d, Vector2 v) { d.scrollDelta = v; }>("scrollDelta")
        .property<&PointerEventData::clickTime>("clickTime")
        .property<&PointerEventData::clickCount>("clickCount")
        .property<&PointerEventData::eligibleForClick>("eligibleForClick")
        .property<&PointerEventData::dragging>("dragging")
        .property<&PointerEventData::useDragThreshold>("useDragThreshold")
        .property<[](const PointerEventData& d) { return int(d.button); }>("button")
        .memberDoc("0 left, 1 right, 2 middle.")
        .property<&PointerEventData::pointerEnter>("pointerEnter")
        .property<&PointerEventData::pointerPress>("pointerPress")
        .property<&PointerEventData::lastPress>("lastPress")
        .property<&PointerEventData::rawPointerPress>("rawPointerPress")
        .property<&PointerEventData::pointerDrag>("pointerDrag")
        .property<[](const PointerEventData& d) { return d.pointerCurrentRaycast.target(); }>("pointerCurrentRaycastObject")
        .property<&PointerEventData::enterEventCamera>("enterEventCamera")
        .property<&PointerEventData::pressEventCamera>("pressEventCamera")
        .property<&PointerEventData::used>("used")
        .method<&PointerEventData::Use>("Use")
        .method<&PointerEventData::IsPointerMoving>("IsPointerMoving")
        .method<&PointerEventData::IsScrolling>("IsScrolling");

    // Each export asks current() at the moment of the call, so a change of event system is picked
    // up without rebinding. That pointer can be null, and every lambda here checks it before use.
    KeepStaticMembers(set.addClass<EventSystem>("EventSystem"))
        .doc("The UI's event system: the selected object and the drag threshold.")
        .staticProperty<[] {
            EventSystem* es = EventSystem::current();
            return es ? es->currentSelectedGameObject() : nullptr;
        }>("currentSelectedGameObject")
        .function<[](GameObject* obj) {
            // With no event system the request is dropped silently; the script gets no error.
            if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(obj);
        }>("SetSelectedGameObject", {"obj"})
        .staticProperty<[] {
            EventSystem* es = EventSystem::current();
            return es ? es->firstSelectedGameObject() : nullptr;
        },
                        [](GameObject* obj) {
                            // Nothing is remembered when there is no event system: a value
                            // assigned then is lost, and the getter still answers null.
                            if (EventSystem* es = EventSystem::current()) es->setFirstSelectedGameObject(obj);
                        }>("firstSelectedGameObject")
        .staticProperty<[] {
            // Falls back to the engine's default threshold, so a script that calculates with the
            // value gets a number even when no event system exists.
            EventSystem* es = EventSystem::current();
            return es ? es->pixelDragThreshold() : EventSystem::kDefaultPixelDragThreshold;
        },
                        [](int px) {
                            // Checked before the event system is looked up, so a negative value
                            // raises a script error even when there is nothing to set it on: -1
                            // throws, while 0 is accepted.
                            if (px < 0) throw LuaScriptError("pixelDragThreshold must not be negative");
                            if (EventSystem* es = EventSystem::current()) es->setPixelDragThreshold(px);
                        }>("pixelDragThreshold")
        .function<[](std::optional<int> id) {
            EventSystem* es = EventSystem::current();
            // An omitted id becomes -1, which is a mouse button id, so a touch handler has to pass
            // its own pointerId: a call without arguments does not ask about touch 0. With no
            // event system the && stops before the null pointer is used, and the answer is false.
            return es && es->IsPointerOverGameObject(id.value_or(-1));
        }>("IsPointerOverGameObject", {"pointerId"});
}

void addControls(LuaBindingSet& set) {
    // The id returned by AddClickListener is what RemoveClickListener needs, so a script that
    // wants to unregister later has to keep it. The removal passes back RemoveListener's own
    // result.
    set.addClass<Button>("Button")
        .base<Selectable>()
        .doc("Reports clicks (and Submit while selected) while active and interactable.")
        .method<[](Button& b, Ref self, Ref func) { return Listen(b.onClick(), self, func); }>("AddClickListener", {"self", "func"})
        .memberDoc("func(self) on every click; returns the id for RemoveClickListener.")
        .method<[](Button& b, int id) { return b.onClick().RemoveListener(id); }>("RemoveClickListener", {"id"})
        .method<&Button::Select>("Select");

    set.addClass<ToggleGroup>("ToggleGroup")
        .base<Behaviour>()
        .doc("At most one of its toggles on; without allowSwitchOff the last one on stays on.")
        .property<&ToggleGroup::allowSwitchOff, &ToggleGroup::setAllowSwitchOff>("allowSwitchOff")
        .method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .method<[](ToggleGroup& g) { return g.ActiveToggles(); }>("ActiveToggles")
        .method<[](ToggleGroup& g) { g.SetAllTogglesOff(); }>("SetAllTogglesOff");

    // Writing isOn goes through setIsOn and so reaches the change listeners, while
    // SetIsOnWithoutNotify changes the state without them. A handler that corrects its own toggle
    // can use the second to avoid being called again by its own change.
    set.addClass<Toggle>("Toggle")
        .base<Selectable>()
        .doc("An on/off control; a click or Submit flips it.")
        .property<&Toggle::isOn, &Toggle::setIsOn>("isOn")
        .method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify", {"value"})
        .property<&Toggle::group, [](Toggle& t, ToggleGroup* g) { t.setGroup(g); }>("group")
        .method<[](Toggle& t, Ref self, Ref func) { return Listen(t.onValueChanged(), self, func); }>(
            "AddValueChangedListener", {"self", "func"})
        .memberDoc("func(self, isOn) on every change through isOn or a click; returns the id.")
        .method<[](Toggle& t, int id) { return t.onValueChanged().RemoveListener(id); }>("RemoveValueChangedListener", {"id"});

    // AddListener returns no id, unlike its counterparts on Button and Toggle. Each call makes a
    // further entry: two listeners for PointerClick raise entryCount by 2, and HasEntry answers
    // true for that kind from the first one on.
    set.addClass<EventTrigger>("EventTrigger")
        .base<Behaviour>()
        .doc("Calls the listeners of its entries for each UI event kind.")
        .property<[](const EventTrigger& t) { return int(t.triggers().size()); }>("entryCount")
        .method<[](const EventTrigger& t, EventTriggerType type) { return t.FindEntry(type) != nullptr; }>("HasEntry", {"type"})
        .method<[](EventTrigger& t, EventTriggerType type, Ref self, Ref func) {
            LuaCallback cb = ScriptCallback(self, func);
            // An entry hands its listeners a plain BaseEventData reference whatever its kind, so
            // the listener has to find out for itself whether pointer data came along.
            t.AddEntry(type)->callback.AddListener([cb](BaseEventData& d) mutable {
                // The pointer form of dynamic_cast gives null instead of throwing when the data is
                // of another type. Pointer data therefore leads to func(self, eventData); other
                // data takes the else branch, and the argument left out reads as nil in Lua.
                if (auto* p = dynamic_cast<PointerEventData*>(&d)) cb.Call(*p);
                else cb.Call();
            });
        }>("AddListener", {"type", "self", "func"})
        .memberDoc("A new entry of that kind calling func(self, eventData); eventData is nil for selection kinds.");
}

void addBridge(LuaBindingSet& set) {
    set.addEnum<CustomEventType>("Custom binding kinds of LuaEvent (only the long click).");
    // These properties have no setters; bindings are changed through the Bind and Remove methods
    // of LuaEvent. obj and eventSuper are resolved with get() at each read, so a script sees their
    // state at that moment.
    set.addClass<Call>("LuaEventCall")
        .doc("One binding of a LuaEvent.")
        .property<[](const Call& c) { return c.obj.get(); }>("obj")
        .property<[](const Call& c) { return c.eventSuper.get(); }>("eventSuper")
        .property<[](const Call& c) { return c.self(); }>("self")
        .property<[](const Call& c) { return c.call(); }>("call")
        .property<&Call::customEventType>("customEventType")
        .property<&Call::lastTime>("lastTime")
        .property<&Call::longClickTime>("longClickTime")
        .property<&Call::longClicked>("longClicked");

    // The builder is kept in a variable because the exports are added in several statements: the
    // chain below, one statement per BV_BIND_KIND, and OnClick at the end.
    auto e = KeepStaticMembers(set.addClass<LuaEvent>("LuaEvent"));
    e.base<Behaviour>()
        .doc("Script bindings for the touches of its object: click, long click, pointer, drag and text changes.")
        .function<&LuaEvent::GetEvent>("GetEvent", {"obj"})
        .memberDoc("The object's LuaEvent, added when missing.")
        .property<[](LuaEvent& l) { return l.mEvent(); }>("mEvent")
        .property<&LuaEvent::mButton>("mButton")
        .property<&LuaEvent::mInputField>("mInputField")
        .property<&LuaEvent::mClick>("mClick")
        .property<&LuaEvent::mValueChanged>("mValueChanged")
        .property<&LuaEvent::mBeginDrag>("mBeginDrag")
        .property<&LuaEvent::mDrag>("mDrag")
        .property<&LuaEvent::mEndDrag>("mEndDrag")
        .property<&LuaEvent::mPointerDown>("mPointerDown")
        .property<&LuaEvent::mPointerExit>("mPointerExit")
        .property<&LuaEvent::mLongClick>("mLongClick")
        .property<[](const LuaEvent& l) {
            // find is needed because l is const: operator[] does not work on a const map, and on a
            // mutable one it would insert an empty binding just by being read.
            auto it = l.customEventTypeBinded.find(CustomEventType::LongClick);
            // The map is handed over as a list with exactly one slot, holding null when no long
            // click is bound. Indexing it with CustomEventType.LongClick relies on that kind's
            // number matching the list's first index in Lua.
            return std::vector<std::shared_ptr<Call>>{it == l.customEventTypeBinded.end() ? nullptr : it->second};
        }>("customEventTypeBinded")
        .memberDoc("Custom kind -> binding: customEventTypeBinded[CustomEventType.LongClick].");
// Pastes Kind into four names: for Click, the script methods BindClick and RemoveClick, and the
// LuaEvent members of the same names they call. A new kind needs both members in LuaEvent before
// it can be listed. The macro ends its own statement, so its uses carry no semicolon.
#define BV_BIND_KIND(Kind, doc)                                                                                   \
    e.method<[](LuaEvent& l, Ref self, Ref func) { l.Bind##Kind(ScriptCallback(self, func)); }>("Bind" #Kind,     \
                                                                                                {"self", "func"}) \
        .memberDoc(doc)                                                                                           \
        .method<&LuaEvent::Remove##Kind>("Remove" #Kind);
    // The doc strings are the contract for handlers: Click gets no event data, ValueChanged gets
    // the text instead, and the other six get the pointer data. By the long click's limit, a press
    // held 0.6 s runs LongClick and its release does not count as a click.
    BV_BIND_KIND(Click, "func(self, obj) on a click; replaces the click binding.")
    BV_BIND_KIND(ValueChanged, "func(self, obj, text) on every change of the object's input field.")
    BV_BIND_KIND(BeginDrag, "func(self, obj, eventData) when a drag begins.")
    BV_BIND_KIND(Drag, "func(self, obj, eventData) on every drag move.")
    BV_BIND_KIND(EndDrag, "func(self, obj, eventData) when a drag ends.")
    BV_BIND_KIND(PointerDown, "func(self, obj, eventData) on a press.")
    BV_BIND_KIND(PointerExit, "func(self, obj, eventData) when the pointer leaves.")
    BV_BIND_KIND(LongClick, "func(self, obj, eventData) once per press held 0.5 s or longer; that release is no click.")
#undef BV_BIND_KIND
    e.method<&LuaEvent::OnClick>("OnClick").memberDoc("Runs the click binding as if the object had been clicked.");

    // Every target slot is a holder read with get, which takes the receiver itself as its
    // argument, and written with set. PassEvent takes the kind as a plain int, so callers pass an
    // EventTriggerType number.
    set.addClass<EventReciever>("EventReciever")
        .base<Behaviour>()
        .doc("Controls that hear the events an EventDispatcher forwards.")
        .property<[](const EventReciever& r) { return r.m_EventTrigger.get(&r); },
                  [](EventReciever& r, EventTrigger* t) { r.m_EventTrigger.set(t); }>("m_EventTrigger")
        .property<[](const EventReciever& r) { return r.m_Button.get(&r); },
                  [](EventReciever& r, Button* t) { r.m_Button.set(t); }>("m_Button")
        .property<[](const EventReciever& r) { return r.m_InputField.get(&r); },
                  [](EventReciever& r, InputField* t) { r.m_InputField.set(t); }>("m_InputField")
        .property<[](const EventReciever& r) { return r.m_ScrollRect.get(&r); },
                  [](EventReciever& r, ScrollRect* t) { r.m_ScrollRect.set(t); }>("m_ScrollRect")
        .property<[](const EventReciever& r) { return r.m_ScrollBar.get(&r); },
                  [](EventReciever& r, Scrollbar* t) { r.m_ScrollBar.set(t); }>("m_ScrollBar")
        .property<[](const EventReciever& r) { return r.m_Slider.get(&r); },
                  [](EventReciever& r, Slider* t) { r.m_Slider.set(t); }>("m_Slider")
        .property<[](const EventReciever& r) { return r.m_Toggle.get(&r); },
                  [](EventReciever& r, Toggle* t) { r.m_Toggle.set(t); }>("m_Toggle")
        .property<[](const EventReciever& r) { return r.m_ChangeDragEvent.get(&r); },
                  [](EventReciever& r, Behaviour* t) { r.m_ChangeDragEvent.set(t); }>("m_ChangeDragEvent")
        .method<[](EventReciever& r, int type, PointerEventData& data) { return r.PassEvent(type, data); }>("PassEvent",
                                                                                                         {"type", "eventData"})
        .memberDoc("Forwards one event (EventTriggerType number) to each present target; returns how many heard it.");

    // The receivers are replaced as a whole list through setRecievers. Their position in it
    // matters, since events are forwarded in that order.
    set.addClass<EventDispatcher>("EventDispatcher")
        .base<Behaviour>()
        .doc("Forwards the pointer events of its object to its receivers, in order.")
        .property<&EventDispatcher::recievers, &EventDispatcher::setRecievers>("m_EventRecievers")
        .property<&EventDispatcher::mEvent>("mEvent");
}

}  // namespace

const LuaBindingSet& EventLuaBindings() {
    // A function-local static is built once, on the first call, and the language makes that safe
    // across threads. Running the builders inside a lambda lets the finished set be const.
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        // Goes first so that the event kinds and PointerEventData stand in the set ahead of the
        // controls and the bridge, whose methods take them.
        addEventData(s);
        addControls(s);
        addBridge(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
