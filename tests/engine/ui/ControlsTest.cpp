/*
 * Drives buttons, toggles, toggle groups and event triggers through simulated pointer and key
 * input, then builds the same controls from a JSON template. The fixture places controls on one
 * overlay canvas by their offset from the screen centre, and at() turns the same offset into the
 * screen point to press. Input injected into the event system is delivered before the call
 * returns, so the tests check callbacks right after it. An engine step is needed only where a
 * component has to start first, such as a toggle group or an instantiated template.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiComponentTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class ControlsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
        m_Events = EventSystem::current();
    }
    // Builds a control of type T on the canvas. The Image is added before T: it gives the pointer
    // something to hit, and it is already on the object when the control is attached.
    template <class T>
    T* control(const char* name, Vector2 offset, Vector2 size = {200, 100}) {
        RectTransform* rt = MakeRect(name, m_Canvas->transform(), size);
        rt->setAnchoredPosition(offset);
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject()->AddComponent<T>();
    }
    // The canvas is 1080 x 1920 at scale 1, so its centre is the pixel (540, 960) and offsets in
    // units equal offsets in pixels.
    static Vector2 at(Vector2 offset) { return Vector2{540, 960} + offset; }

    Canvas* m_Canvas = nullptr;
    EventSystem* m_Events = nullptr;
};

TEST_F(ControlsTest, ButtonClicksOnlyWhileActiveAndInteractable) {
    auto* button = control<Button>("Login", {0, 0});
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(m_Events->currentSelectedGameObject(), button->gameObject());
    // Works only because the click before it left the button selected; keys go to the selected
    // object and not to the one under the pointer.
    m_Events->InjectKey(KeyCode::Return);  // Submit while selected
    EXPECT_EQ(clicks, 2);

    struct Case {
        const char* name;
        std::function<void()> off, on;
    } cases[] = {
        {"not interactable", [&] { button->setInteractable(false); }, [&] { button->setInteractable(true); }},
        {"a canvas group above is not interactable",
         [&] { m_Canvas->gameObject()->AddComponent<CanvasGroup>()->setInteractable(false); },
         [&] { Object::DestroyImmediate(m_Canvas->gameObject()->GetComponent<CanvasGroup>()); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
    };
    // Each case blocks the button, checks that a click leaves the count at 2, lifts the block and
    // checks that the next click counts. The second half proves that the block was the reason for
    // the silence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.off();
        m_Events->InjectClick(at({0, 0}));
        EXPECT_EQ(clicks, 2);
        c.on();
        m_Events->InjectClick(at({0, 0}));
        EXPECT_EQ(clicks, 3);
        // Puts the counter back so that the next case starts from the same 2.
        clicks = 2;
    }
    // A right-button click is not a click.
    m_Events->InjectClick(at({0, 0}), -2);
    EXPECT_EQ(clicks, 2);
    // Dragging off the button is no click.
    m_Events->InjectDrag(at({0, 0}), at({0, 300}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, SelectableStateFollowsPointerAndSelection) {
    auto* button = control<Button>("B", {0, 0});
    using S = Selectable::SelectionState;
    EXPECT_EQ(button->currentSelectionState(), S::Normal);
    // Pointer -1 is the mouse. It can hover without a button held, which the highlighted state
    // needs.
    m_Events->InjectPointerMove(at({0, 0}), -1);
    EXPECT_EQ(button->currentSelectionState(), S::Highlighted);
    m_Events->InjectPointerDown(at({0, 0}), -1);
    EXPECT_EQ(button->currentSelectionState(), S::Pressed);
    m_Events->InjectPointerUp(at({0, 0}), -1);
    // The mouse is still over the button, yet the state is Selected and not Highlighted: selection
    // outranks hovering.
    EXPECT_EQ(button->currentSelectionState(), S::Selected);
    // Turning a selected control off must also clear the event system's selection, or keys would
    // still reach it.
    button->setInteractable(false);
    EXPECT_EQ(button->currentSelectionState(), S::Disabled);
    EXPECT_EQ(m_Events->currentSelectedGameObject(), nullptr);
}

TEST_F(ControlsTest, TogglesInAGroupAreExclusive) {
    GameObject* tabs = GameObject::CreateUI("Tabs", m_Canvas->transform());
    auto* group = tabs->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        RectTransform* rt = MakeRect(("Tab" + std::to_string(i)).c_str(), tabs->transform(), {200, 100});
        rt->setAnchoredPosition({-300.0f + 300 * i, 0});
        rt->gameObject()->AddComponent<Image>();
        auto* toggle = rt->gameObject()->AddComponent<Toggle>();
        toggle->setGroup(group);
        // The index is captured by value because the loop variable is gone by the time the toggle
        // calls back. Entries read "2+" for tab 2 turning on and "2-" for it turning off.
        toggle->onValueChanged().AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
        t.push_back(toggle);
    }
    engine().step();  // the group starts and turns its first toggle on
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_EQ(heard, (std::vector<std::string>{"0+"}));
    heard.clear();

    // The tabs sit at x = -300, 0 and 300, so this hits tab 2. The old toggle reports off before
    // the new one reports on.
    m_Events->InjectClick(at({300, 0}));
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{t[2]}));
    heard.clear();

    // The last one on stays on without allowSwitchOff.
    m_Events->InjectClick(at({300, 0}));
    EXPECT_TRUE(t[2]->isOn());
    // With switching off allowed, the same click that did nothing a moment ago turns the last
    // toggle off and leaves the group empty.
    group->setAllowSwitchOff(true);
    m_Events->InjectClick(at({300, 0}));
    EXPECT_FALSE(group->AnyTogglesOn());
    heard.clear();

    // Turns tab 1 on silently, so no "1+" is recorded. Its later switch-off by the group is an
    // ordinary change and is heard.
    t[1]->SetIsOnWithoutNotify(true);
    t[0]->setIsOn(true);
    EXPECT_FALSE(t[1]->isOn());
    EXPECT_EQ(heard, (std::vector<std::string>{"1-", "0+"}));

    // A toggle out of the group is on its own.
    t[1]->setGroup(nullptr);
    t[1]->setIsOn(true);
    EXPECT_TRUE(t[0]->isOn());
    EXPECT_TRUE(t[1]->isOn());
}

TEST_F(ControlsTest, ToggleShowsItsCheckmarkOnlyWhileOn) {
    auto* toggle = control<Toggle>("Sound", {0, 0});
    RectTransform* mark = MakeRect("Checkmark", toggle->transform(), {40, 40});
    auto* check = mark->gameObject()->AddComponent<Image>();
    // Assigning the graphic applies the current state at once: the toggle is off, so the checkmark
    // is hidden before any click.
    toggle->setGraphic(check);
    EXPECT_FALSE(check->enabled());
    m_Events->InjectClick(at({0, 0}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
}

TEST_F(ControlsTest, EventTriggerCallsTheEntriesOfTheKind) {
    auto* trigger = control<EventTrigger>("Area", {0, 0});
    std::vector<std::string> heard;
    auto down = trigger->AddEntry(EventTriggerType::PointerDown);
    down->callback.AddListener([&](BaseEventData& e) {
        heard.push_back("down");
        // Entries receive the base event type, but for pointer kinds the object behind it is a
        // PointerEventData and can be cast down.
        EXPECT_NE(dynamic_cast<PointerEventData*>(&e), nullptr);
    });
    auto click = trigger->AddEntry(EventTriggerType::PointerClick);
    click->callback.AddListener([&](BaseEventData&) {
        heard.push_back("click");
        // Removing entries during delivery applies from the next event.
        trigger->RemoveEntry(click.get());
    });
    m_Events->InjectClick(at({0, 0}));
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "click", "down"}));
    EXPECT_EQ(trigger->FindEntry(EventTriggerType::PointerClick), nullptr);
}

TEST_F(ControlsTest, TemplatesCarryControlsWithTheirFields) {
    ComponentRegistry registry;
    RegisterCoreComponentTypes(registry);
    RegisterUiComponents(registry);
    // References are written as paths from the component's own object: ".." is the parent holding
    // the group, "Check" the child with the checkmark. Trigger kinds may be names or numbers, and
    // 13 arrives as BeginDrag.
    const char* json = R"({
      "type": "ObjectTemplate",
      "root": {"name": "Settings", "rect": {"sizeDelta": [600, 600]},
        "components": [{"type": "ToggleGroup", "allowSwitchOff": true}],
        "children": [
          {"name": "Ok", "rect": {"sizeDelta": [200, 100]},
           "components": [{"type": "Image"}, {"type": "Button", "interactable": false, "navigation": "None"},
                          {"type": "EventTrigger", "triggers": ["PointerDown", 13]}]},
          {"name": "Music", "rect": {"sizeDelta": [200, 100]},
           "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true, "group": "..", "graphic": "Check"}],
           "children": [{"name": "Check", "rect": {"sizeDelta": [40, 40]}, "components": [{"type": "Image"}]}]}
        ]}
    })";
    auto tpl = ObjectTemplate::FromJson("Settings.prefab", json, registry, nullptr);
    ASSERT_TRUE(tpl);
    GameObject* a = tpl->Instantiate(m_Canvas->transform());
    // The toggle has to have started before its group, the group's member list and the checkmark
    // can be checked.
    engine().step();
    auto* ok = a->transform()->Find("Ok")->gameObject();
    EXPECT_FALSE(ok->GetComponent<Button>()->interactable());
    EXPECT_EQ(ok->GetComponent<Button>()->navigation(), Selectable::NavigationMode::None);
    auto* trigger = ok->GetComponent<EventTrigger>();
    ASSERT_EQ(trigger->triggers().size(), 2u);
    EXPECT_EQ(trigger->triggers()[1]->eventID, EventTriggerType::BeginDrag);
    auto* music = a->transform()->Find("Music")->gameObject()->GetComponent<Toggle>();
    EXPECT_TRUE(music->isOn());
    EXPECT_EQ(music->group(), a->GetComponent<ToggleGroup>());
    EXPECT_TRUE(music->graphic()->enabled());
    EXPECT_EQ(a->GetComponent<ToggleGroup>()->toggles(), (std::vector<Toggle*>{music}));

    // A copy's toggle joins the copy's group.
    GameObject* b = tpl->Instantiate(m_Canvas->transform());
    engine().step();
    auto* musicB = b->transform()->Find("Music")->gameObject()->GetComponent<Toggle>();
    EXPECT_EQ(musicB->group(), b->GetComponent<ToggleGroup>());

    std::string error;
    // An unknown trigger name, a trigger number out of range and an unknown navigation mode must
    // each make loading throw, with the template's file name in the message.
    for (const char* bad : {R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [{"type": "EventTrigger", "triggers": ["Tap"]}]}})",
                            R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [{"type": "EventTrigger", "triggers": [17]}]}})",
                            R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [{"type": "Button", "navigation": "Sideways"}]}})"}) {
        SCOPED_TRACE(bad);
        try {
            auto t = ObjectTemplate::FromJson("Bad.prefab", bad, registry, nullptr);
            // Reached only if loading did not throw. The failure is recorded, not thrown, so the
            // handler below does not swallow it.
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& e) {
            error = e.what();
            EXPECT_NE(error.find("Bad.prefab"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace bv::test
