// Script bindings for touches (LuaEvent) and event forwarding (EventDispatcher, EventReciever),
// driven by pointer events injected into the event system and checked by what the scripts saw.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/scripting/EventBridgeComponentTypes.h"
#include "framework/scripting/EventDispatcher.h"
#include "framework/scripting/EventReciever.h"
#include "framework/scripting/LuaEvent.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Handlers that log "<name>:<what>" lines into the global list `heard`.
const char* kHandlers = R"(
heard = {}
H = {}
function H.click(self, obj) heard[#heard + 1] = self.name .. ':click:' .. obj.name end
function H.long(self, obj, e) heard[#heard + 1] = self.name .. ':long:' .. e.pointerId end
function H.data(self, obj, e)
  heard[#heard + 1] = string.format('%s:%d,%d', self.name, e.position.x, e.position.y)
end
function H.text(self, obj, text) heard[#heard + 1] = self.name .. ':text:' .. text end
function Heard() local s = table.concat(heard, ';') heard = {} return s end
)";

// Injects pointer events and checks what comes out at the far end. In the LuaEvent tests a touch
// passes through an EventTrigger or a Button to a bound Lua handler, which logs to a script list
// that heard() drains. In the forwarding tests an EventDispatcher hands its touches to
// EventReciever components, which pass them on to their own targets. SetUp writes the script
// packages before Lua starts, then defines the handlers and creates the canvas that box() fills.
class EventBridgeTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        WritePackages();
        ASSERT_TRUE(StartLua());
        ASSERT_EQ(Run(kHandlers), "");
        GameObject* root = GameObject::CreateUI("Canvas");
        m_Canvas = root->AddComponent<Canvas>();
        m_Events = EventSystem::current();
    }
    // SetUp calls this before StartLua, so an override can add script packages that the Lua side
    // will find.
    virtual void WritePackages() { WriteTestScriptsPackage(); }
    // A 200 x 100 box centred at the screen centre plus offset.
    GameObject* box(const char* name, Vector2 offset = {}) {
        GameObject* obj = GameObject::CreateUI(name, m_Canvas->transform());
        // Under the screen centre (540, 960) a box without offset covers x 440 to 640 and y 910 to
        // 1010. The expected positions in the tests rely on this.
        obj->rectTransform()->setSizeDelta({200, 100});
        obj->rectTransform()->setAnchoredPosition(offset);
        // The Image gives the box a graphic for the pointer to hit.
        obj->AddComponent<Image>();
        return obj;
    }
    // Heard() empties the script's list as it joins it, so each call returns only the lines logged
    // since the last one.
    std::string heard() {
        EXPECT_EQ(Run("last = Heard()"), "");
        return Global("last");
    }
    // Engine time passes between down and up, which is what the long press measures. Both happen
    // at the same point, so a short hold counts as a click.
    void press(Vector2 at, double seconds) {
        m_Events->InjectPointerDown(at);
        engine().runFor(seconds);
        m_Events->InjectPointerUp(at);
    }
    // The middle of the 1080 x 1920 screen, where a box without offset lies.
    static constexpr Vector2 kCentre{540, 960};

    Canvas* m_Canvas = nullptr;
    EventSystem* m_Events = nullptr;
};

TEST_F(EventBridgeTest, BindingAClickAgainReplacesTheFirst) {
    box("Play");
    // The object has no Button, so the click is bound through an EventTrigger: mEvent is set and
    // mButton stays nil.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Play'))\n"
                  "e:BindClick({name = 'first'}, H.click)\n"
                  "e:BindClick({name = 'second'}, H.click)\n"
                  "assert(e.mClick.self.name == 'second' and e.mEvent ~= nil and e.mButton == nil)"),
              "");
    m_Events->InjectClick(kCentre);
    EXPECT_EQ(heard(), "second:click:Play");
    // Binding again must not leave a second trigger entry behind, or one click would be delivered
    // twice.
    EXPECT_EQ(GameObject::Find("Canvas/Play")->GetComponent<EventTrigger>()->triggers().size(), 1u);

    // OnClick runs the bound handler directly, with no pointer event. GetEvent has to return the
    // same component as before, or the binding would not be there.
    ASSERT_EQ(Run("LuaEvent.GetEvent(GameObject.Find('Canvas/Play')):OnClick()"), "");
    EXPECT_EQ(heard(), "second:click:Play");
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Play')) e:RemoveClick() assert(e.mClick == nil)"), "");
    m_Events->InjectClick(kCentre);
    EXPECT_EQ(heard(), "");
    // Removing the click also takes its entry out of the trigger.
    EXPECT_TRUE(GameObject::Find("Canvas/Play")->GetComponent<EventTrigger>()->triggers().empty());
}

TEST_F(EventBridgeTest, LongPressCallsTheLongClickAndSuppressesTheClick) {
    // The threshold is 0.5 seconds and is inclusive: 0.2 clicks, while exactly 0.5 already counts
    // as long. The cases run with and without a Button because the click takes a different route
    // in each.
    struct Case {
        const char* name;
        bool button;
        double hold;
        const char* expected;
    } cases[] = {
        {"short press on a plain object", false, 0.2, "c:click:Item"},
        {"held half a second on a plain object", false, 0.5, "l:long:0"},
        {"held longer on a plain object", false, 1.5, "l:long:0"},
        {"short press on a button", true, 0.2, "c:click:Item"},
        {"held on a button", true, 0.6, "l:long:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* item = box("Item");
        // The click is bound first: on a button it then goes through the button alone.
        if (c.button) item->AddComponent<Button>();
        // The long click is reachable both by its custom event type and as mLongClick. The assert
        // on longClickTime pins the threshold that the hold times in the table are chosen around.
        ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                      "e:BindClick({name = 'c'}, H.click)\n"
                      "e:BindLongClick({name = 'l'}, H.long)\n"
                      "assert(e.customEventTypeBinded[CustomEventType.LongClick].self.name == 'l')\n"
                      "assert(e.mLongClick.customEventType == CustomEventType.LongClick and e.mLongClick.longClickTime == 0.5)"),
                  "");
        press(kCentre, c.hold);
        // A held press must give the long line alone: its release adds no click.
        EXPECT_EQ(heard(), c.expected);
        // The next short press clicks again: the flag lasts only until the next press.
        press(kCentre, 0.1);
        EXPECT_EQ(heard(), "c:click:Item");
        // Each case needs a fresh object, because a Button or binding left from the last one would
        // change the route. Destroying it at once keeps the next lookup of Canvas/Item from
        // finding the old one.
        Object::DestroyImmediate(item);
    }
}

TEST_F(EventBridgeTest, LongPressEndsWhenThePointerLeaves) {
    box("Item");
    // Lies 400 above Item, covering y 1310 to 1410, so the pointer lands on another object when it
    // leaves.
    box("Other", {0, 400});
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "e:BindLongClick({name = 'l'}, H.long)\n"
                  "e:BindPointerExit({name = 'exit'}, H.data)"),
              "");
    // Pointer id -1 is passed through to the script, which is why the long line ends in -1.
    m_Events->InjectPointerDown(kCentre, -1);
    // 0.7 seconds is past the 0.5 threshold, so the long click fires while the pointer is still
    // down and before it moves.
    engine().runFor(0.7);
    m_Events->InjectPointerMove(kCentre + Vector2{0, 400}, -1);  // leaves while held
    m_Events->InjectPointerUp(kCentre + Vector2{0, 400}, -1);
    // The exit event carries the new position, 960 + 400 = 1360. The release over Other adds
    // nothing to Item's log.
    EXPECT_EQ(heard(), "l:long:-1;exit:540,1360");
}

TEST_F(EventBridgeTest, ObjectWithButtonAndTriggerHearsOneClickTwice) {
    GameObject* item = box("Item");
    item->AddComponent<Button>();
    // Binding a drag first adds the trigger, so the click goes on both the trigger and the button.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "e:BindBeginDrag({name = 'drag'}, H.data)\n"
                  "e:BindClick({name = 'c'}, H.click)\n"
                  "assert(e.mButton ~= nil)"),
              "");
    m_Events->InjectClick(kCentre);
    // One line comes from the trigger and one from the button. In the long press test the click is
    // bound while no trigger exists, so there a button's click is heard once.
    EXPECT_EQ(heard(), "c:click:Item;c:click:Item");
}

TEST_F(EventBridgeTest, PointerAndDragBindingsReceiveTheEventData) {
    box("Item");
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "e:BindPointerDown({name = 'down'}, H.data)\n"
                  "e:BindBeginDrag({name = 'begin'}, H.data)\n"
                  "e:BindDrag({name = 'drag'}, H.data)\n"
                  "e:BindEndDrag({name = 'end'}, H.data)\n"
                  "e:BindPointerExit({name = 'exit'}, H.data)"),
              "");
    // Two steps from x 540 to 600 stop at 570 and 600. The first step both begins the drag and
    // delivers a drag event, so 570 appears twice. The exit comes with the release and not from
    // crossing an edge, since 600 is still inside the box, which ends at 640.
    m_Events->InjectDrag(kCentre, kCentre + Vector2{60, 0}, 2);
    EXPECT_EQ(heard(), "down:540,960;begin:570,960;drag:570,960;drag:600,960;end:600,960;exit:600,960");
    // A press records its time even when no long click is bound, and longClicked then stays false.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "assert(e.mPointerDown.lastTime > 0 and not e.mPointerDown.longClicked)"),
              "");
}

TEST_F(EventBridgeTest, BindingsWithoutTheirTargetOrTableNeverCall) {
    box("Item");
    // Both bindings are stored but can't fire: there is no input field to listen to, and the click
    // has no self table to be called with.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "e:BindValueChanged({name = 'v'}, H.text)\n"
                  "assert(e.mValueChanged ~= nil and e.mInputField == nil)\n"
                  "e:BindClick(nil, H.click)\n"
                  "assert(e.mClick.call ~= nil)"),
              "");
    m_Events->InjectClick(kCentre);
    EXPECT_EQ(heard(), "");
    // A self that is neither a table nor nil is refused with a script error instead of being
    // stored.
    EXPECT_NE(Run("LuaEvent.GetEvent(GameObject.Find('Canvas/Item')):BindClick('x', H.click)").find("table or nil"),
              std::string::npos);
}

TEST_F(EventBridgeTest, DestroyingTheObjectReleasesItsBindings) {
    GameObject* item = box("Item");
    // kept is a global, so the binding object outlives the component that made it.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Item'))\n"
                  "e:BindClick({name = 'c'}, H.click)\n"
                  "kept = e.mClick"),
              "");
    // Destroys the object now rather than at the end of the frame, so the click that follows
    // already finds nothing there.
    Object::DestroyImmediate(item);
    m_Events->InjectClick(kCentre);
    EXPECT_EQ(heard(), "");
    // The script still holds the binding; it reads as released.
    EXPECT_EQ(Run("assert(kept.call == nil and kept.self == nil and kept.obj == nil)"), "");
}

TEST_F(EventBridgeTest, PassEventForwardsOnlyTheKindsEachTargetTakes) {
    GameObject* button = box("Button", {0, 300});
    auto* b = button->AddComponent<Button>();
    GameObject* toggleObj = box("Toggle", {0, -300});
    auto* toggle = toggleObj->AddComponent<Toggle>();
    GameObject* traceObj = box("Trace", {300, 0});
    auto* trace = traceObj->AddComponent<EventTrigger>();
    std::string kinds;
    // Listens to every kind and logs its number. k is captured by value because the loop changes
    // it; kinds is captured by reference and so collects across all the calls.
    for (int k = 0; k < kEventTriggerTypeCount; ++k)
        trace->AddEntry(EventTriggerType(k))->callback.AddListener([&kinds, k](BaseEventData&) { kinds += std::to_string(k) + " "; });

    GameObject* area = box("Area");
    auto* receiver = area->AddComponent<EventReciever>();
    // Targets can be given as a component or, as for the trigger below, as a path. The path starts
    // from the receiver's own object, so ../Trace is a sibling of Area.
    receiver->m_Button.set(b);
    receiver->m_Toggle.set(toggle);
    receiver->m_EventTrigger.setPath("../Trace");

    // The button is selected first so that the forwarded BeginDrag can be seen to take its
    // selection away.
    m_Events->SetSelectedGameObject(button);
    ASSERT_TRUE(b->hasSelection());
    PointerEventData data;
    EXPECT_EQ(receiver->PassEvent(int(EventTriggerType::BeginDrag), data), 2);  // trigger, button
    EXPECT_FALSE(b->hasSelection());
    // PassEvent returns how many targets took the event. A click is taken by the trigger, the
    // button and the toggle, and the toggle flips on.
    EXPECT_EQ(receiver->PassEvent(int(EventTriggerType::PointerClick), data), 3);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(receiver->PassEvent(int(EventTriggerType::Drag), data), 1);  // only the trigger takes drags
    // The trigger's log in call order: 13 is BeginDrag, 4 is PointerClick and 5 is Drag.
    EXPECT_EQ(kinds, "13 4 5 ");
    // A number outside the known kinds reaches no target, returns 0 and is logged as an error.
    EXPECT_EQ(receiver->PassEvent(17, data), 0);
    EXPECT_TRUE(log().contains(LogType::Error, "EventReciever.PassEvent: unknown event kind 17"));

    // From a script, with the kind's number.
    ASSERT_EQ(Run("local r = GameObject.Find('Canvas/Area'):GetComponent('EventReciever')\n"
                  "assert(r.m_Toggle ~= nil and r.m_EventTrigger ~= nil and r.m_Slider == nil)\n"
                  "local e = PointerEventData.New()\n"
                  "n = r:PassEvent(EventTriggerType.PointerClick, e)"),
              "");
    EXPECT_EQ(Global("n"), "3");
    // The script's click was the second one forwarded, so it turned the toggle off again.
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(EventBridgeTest, DispatcherForwardsItsTouchesToEveryReceiverInOrder) {
    std::string order;
    // Builds a receiver whose target is a trigger that logs name and kind. Its object has no
    // Image, so the log can only fill through forwarding and not through a direct touch. order is
    // captured by reference and must outlive the listeners.
    auto receiverWithTrace = [&](const char* name) {
        GameObject* obj = GameObject::CreateUI(name, m_Canvas->transform());
        auto* trigger = obj->AddComponent<EventTrigger>();
        for (EventTriggerType k : {EventTriggerType::PointerDown, EventTriggerType::PointerClick, EventTriggerType::Drag,
                                   EventTriggerType::Move})
            trigger->AddEntry(k)->callback.AddListener(
                [&order, name, k](BaseEventData&) { order += std::string(name) + "." + std::string(ToString(k)) + " "; });
        auto* r = obj->AddComponent<EventReciever>();
        r->m_EventTrigger.set(trigger);
        return r;
    };
    EventReciever* first = receiverWithTrace("First");
    EventReciever* second = receiverWithTrace("Second");
    GameObject* area = box("Area");
    auto* dispatcher = area->AddComponent<EventDispatcher>();
    // second comes before first on purpose: the log must follow this list and not the order in
    // which the receivers were created.
    dispatcher->setRecievers({second, first});
    // The dispatcher's own trigger as a receiver target would send events round for ever.
    auto* loop = area->AddComponent<EventReciever>();
    loop->m_EventTrigger.set(dispatcher->mEvent());
    dispatcher->setRecievers({second, first, loop});
    // Lets the dispatcher start before its entry map is read and the click is injected.
    engine().step();
    ASSERT_EQ(dispatcher->mEventEntryMap().size(), 12u);
    m_Events->InjectClick(kCentre);
    // Each event goes to all receivers before the next event is sent. loop adds nothing to the
    // log, and the click comes to an end.
    EXPECT_EQ(order, "Second.PointerDown First.PointerDown Second.PointerClick First.PointerClick ");

    order.clear();
    // Disabling the component is enough to stop the forwarding, with the receivers still set.
    dispatcher->setEnabled(false);
    m_Events->InjectClick(kCentre);
    EXPECT_EQ(order, "");
}

TEST_F(EventBridgeTest, TemplatesWireDispatchersToReceiversByPath) {
    // A registry of its own, filled with the core, UI and event bridge types, because the
    // template's JSON names components from the UI and event bridge groups.
    ComponentRegistry registry;
    RegisterCoreComponentTypes(registry);
    RegisterUiComponents(registry);
    RegisterEventBridgeComponents(registry);
    // The two children refer to each other by sibling paths: the dispatcher on Area names Tabs as
    // its receiver, and the receiver on Tabs names Area. Neither can be resolved until the whole
    // copy exists.
    const char* json = R"({"type": "ObjectTemplate", "root": {"name": "Page", "rect": {"sizeDelta": [1080, 1920]},
      "children": [
        {"name": "Tabs", "rect": {"sizeDelta": [1080, 200]},
         "components": [{"type": "Image"}, {"type": "Toggle"},
                        {"type": "EventReciever", "m_Toggle": "", "m_ChangeDragEvent": "../Area"}]},
        {"name": "Area", "rect": {"sizeDelta": [400, 400]},
         "components": [{"type": "Image"}, {"type": "LuaEvent"},
                        {"type": "EventDispatcher", "m_EventRecievers": ["../Tabs"]}]}]}})";
    auto tpl = ObjectTemplate::FromJson("Page.prefab", json, registry, nullptr);
    // Two copies of one template show that the paths are resolved inside each copy and not by name
    // across the canvas.
    GameObject* a = tpl->Instantiate(m_Canvas->transform());
    GameObject* b = tpl->Instantiate(m_Canvas->transform());
    // Both copies lie in the same place, so the second is switched off to leave the tap to the
    // first.
    b->SetActive(false);
    engine().step();
    auto* toggle = a->transform()->Find("Tabs")->gameObject()->GetComponent<Toggle>();
    auto* dispatcher = a->transform()->Find("Area")->gameObject()->GetComponent<EventDispatcher>();
    ASSERT_EQ(dispatcher->recievers().size(), 1u);
    // get is given the receiver because a target set by path is looked up from the receiver's
    // object.
    EXPECT_EQ(dispatcher->recievers()[0]->m_Toggle.get(dispatcher->recievers()[0]), toggle);
    EXPECT_NE(dispatcher->recievers()[0]->m_ChangeDragEvent.get(dispatcher->recievers()[0]), nullptr);
    // A tap on the area flips the tabs' toggle of the same copy.
    m_Events->InjectClick(kCentre);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(b->transform()->Find("Tabs")->gameObject()->GetComponent<Toggle>()->isOn());

    // The receivers must be an array of strings. A bare string and an array holding a number both
    // throw while the template is parsed, before anything is instantiated.
    for (const char* bad : {R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [{"type": "EventDispatcher", "m_EventRecievers": "../Tabs"}]}})",
                            R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [{"type": "EventDispatcher", "m_EventRecievers": [3]}]}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ObjectTemplate::FromJson("Bad.prefab", bad, registry, nullptr), std::exception);
    }
}

TEST_F(EventBridgeTest, DraggingATouchAreaScrollsTheViewItForwardsTo) {
    GameObject* list = box("List");
    list->rectTransform()->setSizeDelta({400, 400});
    auto* scroll = list->AddComponent<ScrollRect>();
    GameObject* content = GameObject::CreateUI("Content", list->transform());
    RectTransform* crt = content->rectTransform();
    // Anchors and pivot sit at the top centre, so scrolling down the list raises
    // anchoredPosition.y.
    crt->setAnchorMin({0.5f, 1});
    crt->setAnchorMax({0.5f, 1});
    crt->setPivot({0.5f, 1});
    // 1200 of content in a view of 400 leaves 800 to scroll, so the expected 120 stays clear of
    // the clamp.
    crt->setSizeDelta({400, 1200});
    scroll->setContent(crt);
    scroll->setHorizontal(false);
    // Without inertia the content stops with the pointer. Otherwise it could coast on after the
    // release and spoil the exact distance.
    scroll->setInertia(false);
    scroll->setMovementType(ScrollRect::MovementType::Clamped);

    // A strip below the list forwards its touches to the list.
    GameObject* strip = box("Strip", {0, -400});
    auto* receiver = strip->AddComponent<EventReciever>();
    receiver->m_ScrollRect.setPath("../List");
    strip->AddComponent<EventDispatcher>()->setRecievers({receiver});
    engine().step();
    const float before = crt->anchoredPosition().y;
    // Five steps of 30 take the pointer from y 560 to 710. The list starts at 760, so the pointer
    // never touches it and only forwarding can move its content. The drag goes on although the
    // pointer leaves the strip at 610.
    m_Events->InjectDrag(kCentre + Vector2{0, -400}, kCentre + Vector2{0, -250}, 5);
    engine().step();
    // The view follows the pointer from where the drag began: the first 30-pixel step crossed
    // the threshold, the four after it moved the content.
    EXPECT_NEAR(crt->anchoredPosition().y - before, 120, 1.0f);
}

TEST_F(EventBridgeTest, ValueChangedHearsTheInputFieldsText) {
    GameObject* name = box("Name");
    auto* field = name->AddComponent<InputField>();
    // The InputField must already be on the object when the binding is made, as mInputField is
    // checked straight after. In the earlier test without a field it stays nil.
    ASSERT_EQ(Run("local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Name'))\n"
                  "e:BindValueChanged({name = 'v'}, H.text)\n"
                  "assert(e.mInputField ~= nil)"),
              "");
    // Setting the text from code raises the event too, so no typing has to be simulated.
    field->setText("Ann");
    EXPECT_EQ(heard(), "v:text:Ann");
    ASSERT_EQ(Run("LuaEvent.GetEvent(GameObject.Find('Canvas/Name')):RemoveValueChanged()"), "");
    field->setText("Bob");
    EXPECT_EQ(heard(), "");
}

// The sample game's hook module, as the game packs it (Common/ goes into lua_common.unity3d).
class EventsDemoTest : public EventBridgeTest {
protected:
    // Packs the game's Lua source as it stands in the source tree, so a change to that module is
    // tested here. Inside the package it is EventsDemo.lua.bytes; scripts require it as
    // Common/EventsDemo.
    void WritePackages() override {
        WriteTestScriptsPackage();
        WriteScriptPackage("lua_common.unity3d",
                           {{"EventsDemo.lua.bytes", bv::test::ReadFile(bv::test::SourceDir() / "game/Lua/Common/EventsDemo.lua")}});
    }
};

TEST_F(EventsDemoTest, TapsAndLongPressesReachTheGameHandlers) {
    box("GuestButton");
    // print is replaced by a collector before the module is loaded, so its messages can be
    // compared as text.
    ASSERT_EQ(Run("printed = {} print = function(s) printed[#printed + 1] = s end\n"
                  "local D = require 'Common/EventsDemo'\n"
                  "local go = D.ButtonOf(GameObject.Find('Canvas/GuestButton'))\n"
                  "taps, long = 0, 0\n"
                  "D.OnClick(go, function() taps = taps + 1 end)\n"
                  "D.OnLongClick(go, function(e) long = long + 1 end)"),
              "");
    m_Events->InjectClick(kCentre);
    press(kCentre, 0.6);
    ASSERT_EQ(Run("out = taps .. ' ' .. long .. ' ' .. table.concat(printed, '|')"), "");
    // One tap and one long press: the release after the 0.6 second hold did not add a second tap.
    // Both messages name the object, and the second also gives the pointer id.
    EXPECT_EQ(Global("out"), "1 1 [lua] events: click GuestButton|[lua] events: long press GuestButton by pointer 0");
    ASSERT_EQ(Run("require('Common/EventsDemo').Unbind(GameObject.Find('Canvas/GuestButton'))"), "");
    m_Events->InjectClick(kCentre);
    ASSERT_EQ(Run("out = tostring(taps)"), "");
    // taps still reads 1 after another click, so Unbind removed the click handler.
    EXPECT_EQ(Global("out"), "1");
}

}  // namespace
}  // namespace bv::fw::test

namespace bv::fw::test {
namespace {

// Scripts set a control's tints and explicit navigation and start keyboard navigation; the keys
// come from the engine's key queue as the window's would.
TEST_F(EventBridgeTest, ScriptsSetTintsAndNavigationAndTheKeysFollowThem) {
    // Stacks the buttons by first letter: Play at 200, Shop at 0, Quit at -200. Automatic
    // navigation down from Play therefore finds Shop, the nearest one below.
    for (const char* n : {"Play", "Shop", "Quit"}) {
        GameObject* obj = box(n, {0, n[0] == 'P' ? 200.0f : n[0] == 'S' ? 0.0f : -200.0f});
        // The tint is applied to the target graphic, so the button needs its Image set here for
        // the colour to be readable later.
        obj->AddComponent<Button>()->setTargetGraphic(obj->GetComponent<Image>());
    }
    // The colour block is changed and then assigned back to the button. Explicit navigation
    // replaces the search by position: down now skips Shop and goes to Quit, and up finds nothing
    // because no target was set for it. A fade of 0 lets the tint be checked after a single step.
    ASSERT_EQ(Run("local play = GameObject.Find('Canvas/Play'):GetComponent('Button')\n"
                  "local quit = GameObject.Find('Canvas/Quit'):GetComponent('Button')\n"
                  "assert(play.transition == Selectable.Transition.ColorTint)\n"
                  "assert(play:FindSelectableOnDown().gameObject.name == 'Shop')\n"
                  "local c = play.colors\n"
                  "assert(math.abs(c.pressedColor.r - 0.7843) < 1e-3 and math.abs(c.fadeDuration - 0.1) < 1e-6)\n"
                  "c.selectedColor = Color.New(0, 1, 0, 1) c.fadeDuration = 0\n"
                  "play.colors = c\n"
                  "play.navigation = Selectable.NavigationMode.Explicit\n"
                  "play.selectOnDown = quit\n"
                  "assert(play:FindSelectableOnDown() == quit and play:FindSelectableOnUp() == nil)\n"
                  "EventSystem.firstSelectedGameObject = play.gameObject\n"
                  "clicked = 0\n"
                  "quit:AddClickListener(nil, function() clicked = clicked + 1 end)"),
              "");
    // Nothing is selected yet, so the first arrow key selects firstSelectedGameObject and does not
    // move on from it.
    KeyInput::PushKey(KeyCode::DownArrow);
    engine().step();
    auto* play = GameObject::Find("Canvas/Play")->GetComponent<Button>();
    EXPECT_EQ(m_Events->currentSelectedGameObject(), play->gameObject());
    Color tint = play->targetGraphic()->canvasRendererColor();
    EXPECT_FLOAT_EQ(tint.g, 1);
    EXPECT_FLOAT_EQ(tint.r, 0) << "the script's selected colour, at once";
    // Both keys wait in the queue for one step and must be handled in order: Down moves the
    // selection to Quit, then Return clicks it. In the other order Play would take the Return and
    // clicked would stay 0.
    KeyInput::PushKey(KeyCode::DownArrow);
    KeyInput::PushKey(KeyCode::Return);
    engine().step();
    EXPECT_EQ(Run("assert(EventSystem.currentSelectedGameObject.name == 'Quit' and clicked == 1)"), "");
    EXPECT_EQ(Run("assert(GameObject.Find('Canvas/Quit'):GetComponent('Button').currentSelectionState == 3)"), "");
    EXPECT_NE(Run("GameObject.Find('Canvas/Play'):GetComponent('Button').colors = 5"), "") << "not a colour block";
}

}  // namespace
}  // namespace bv::fw::test
