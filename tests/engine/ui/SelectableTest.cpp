// What a control's state looks like (tints fading on unscaled time) and how the keyboard moves
// the selection between controls: arrows from the window's key queue and from input scripts,
// automatic / axis / explicit navigation, Enter submitting, sliders stepping along their axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/core/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiComponentTypes.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

::testing::AssertionResult Near(Color a, Color b, float eps = 2e-3f) {
    // Alpha counts like the other channels. A NaN in any channel fails the comparison and is
    // reported as a mismatch.
    if (std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
        std::fabs(a.a - b.a) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not ("
                                         << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Builds controls on one canvas and drives them through the event system. Injected pointer events
// act at once, while keys wait for a frame and tints need time to pass, so tests step the engine
// before they look at either.
class SelectableTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
    }
    // A control of type T centred at screen point at (the canvas covers the 1080 x 1920 screen),
    // tinting its own image.
    template <class T>
    T* Make(const char* name, Vector2 at, Vector2 size = {100, 60}) {
        RectTransform* rt = MakeRect(name, m_Canvas->transform(), size);
        // Anchored positions count from the middle of the canvas, so the screen centre is taken
        // off: a control at (540, 1300) gets (0, 340).
        rt->setAnchoredPosition(at - Vector2{540, 960});
        auto* image = rt->gameObject()->AddComponent<Image>();
        T* control = rt->gameObject()->AddComponent<T>();
        control->setTargetGraphic(image);
        return control;
    }
    // Needs a control with a target graphic, which Make sets. This is the tint being shown now,
    // possibly halfway through a fade, and not the colour the state asks for.
    static Color Tint(Selectable* s) { return s->targetGraphic()->canvasRendererColor(); }
    EventSystem& es() { return *EventSystem::current(); }
    GameObject* selected() { return es().currentSelectedGameObject(); }
    // A key through the window's queue, handled at the start of the next frame.
    void Press(KeyCode key) {
        // Pushing only queues the key; without the step the selection would still be the old one
        // when the test reads it.
        KeyInput::PushKey(key);
        engine().step();
    }

    Canvas* m_Canvas = nullptr;
};

TEST_F(SelectableTest, EachStateShowsItsTintAfterTheFade) {
    const ColorBlock d = ColorBlock::defaultColorBlock();
    Button* b = Make<Button>("B", {540, 960});
    EXPECT_TRUE(Near(Tint(b), d.normalColor));

    es().InjectPointerMove({540, 960}, -1);  // the mouse hovers
    // Longer than the default fade, so the tint has settled. The check at 0.05 s below expects the
    // halfway colour, which puts the whole fade at 0.1 s.
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(b), d.highlightedColor));

    es().InjectPointerDown({540, 960}, -1);
    EXPECT_TRUE(Near(Tint(b), d.highlightedColor)) << "a fade starts where the tint was";
    engine().runFor(0.05);
    // Time advances in whole frames, so the fade is only roughly halfway; hence the wider
    // tolerance.
    EXPECT_TRUE(Near(Tint(b), Color::Lerp(d.highlightedColor, d.pressedColor, 0.5f), 0.04f));
    engine().runFor(0.1);
    EXPECT_TRUE(Near(Tint(b), d.pressedColor));

    // The pointer is released without leaving the button, yet the selected tint is the one
    // expected.
    es().InjectPointerUp({540, 960}, -1);
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(b), d.selectedColor)) << "a press selected it";

    // Switching the control off also takes the selection away from it, as the null check below
    // requires.
    b->setInteractable(false);
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(b), d.disabledColor));
    EXPECT_EQ(selected(), nullptr);
}

TEST_F(SelectableTest, FadesRunOnUnscaledTimeAndSettingsApplyAtOnce) {
    Button* b = Make<Button>("B", {540, 960});
    Time::setTimeScale(0);
    // This press is never released. The cases further down rely on the button still being pressed
    // when they swap its colours.
    es().InjectPointerDown({540, 960});
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(b), ColorBlock::defaultColorBlock().pressedColor)) << "a paused game still shows presses";
    // The time scale is global, so it is put back once the paused part is done.
    Time::setTimeScale(1);

    // Fields a case does not name keep their ColorBlock defaults. The multiplier scales all four
    // channels: 0.4 * 2 = 0.8 and alpha 0.5 * 2 = 1. In the capped case 0.1 * 5 = 0.5 is expected,
    // where an uncapped 9 would give 0.9.
    struct Case {
        const char* name;
        ColorBlock colors;
        Selectable::Transition transition;
        Color expected;  // while pressed
    } cases[] = {
        {"own pressed colour", {.pressedColor = {1, 0, 0, 1}}, Selectable::Transition::ColorTint, {1, 0, 0, 1}},
        {"multiplied", {.pressedColor = {0.4f, 0.3f, 0.2f, 0.5f}, .colorMultiplier = 2},
         Selectable::Transition::ColorTint, {0.8f, 0.6f, 0.4f, 1}},
        {"multiplier capped at 5", {.pressedColor = {0.1f, 0.1f, 0.1f, 0.1f}, .colorMultiplier = 9},
         Selectable::Transition::ColorTint, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"no transition", {.pressedColor = {1, 0, 0, 1}}, Selectable::Transition::None, Color::white()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tinting is switched on before the colours are set, so the last case first turns red and
        // then has to return to white when the transition becomes None.
        b->setTransition(Selectable::Transition::ColorTint);
        b->setColors(c.colors);
        b->setTransition(c.transition);
        EXPECT_TRUE(Near(Tint(b), c.expected)) << "no fade for a change of settings";
    }
}

TEST_F(SelectableTest, AControlEnabledWhileDisabledShowsItAtOnceAndLeavingClearsTheTint) {
    Button* b = Make<Button>("B", {540, 960});
    b->gameObject()->SetActive(false);
    // The state changes while the object is inactive, so there is no shown tint to fade from:
    // activation has to present the disabled colour without any frame passing.
    b->setInteractable(false);
    b->gameObject()->SetActive(true);
    EXPECT_TRUE(Near(Tint(b), ColorBlock::defaultColorBlock().disabledColor));
    b->setInteractable(true);
    // The press both selects the button and holds it down. Going inactive and back must drop the
    // second but keep the first.
    es().InjectPointerDown({540, 960});
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    EXPECT_TRUE(Near(Tint(b), ColorBlock::defaultColorBlock().selectedColor))
        << "no press survives a disable; the selection does";
    // Clearing the selection starts an ordinary fade, so the tint is unchanged until time runs.
    es().SetSelectedGameObject(nullptr);
    EXPECT_TRUE(Near(Tint(b), ColorBlock::defaultColorBlock().selectedColor)) << "fading";
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(b), Color::white()));
}

// A 3 x 3 grid of buttons, 200 px apart, around the screen centre: "r<row>c<col>", row 0 at the top.
class NavigationTest : public SelectableTest {
protected:
    void SetUp() override {
        // The base set-up makes the canvas that the buttons are parented to, so it has to come
        // first.
        SelectableTest::SetUp();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                std::string name = "r" + std::to_string(r) + "c" + std::to_string(c);
                // Columns stand at x = 340, 540 and 740, rows at y = 1160, 960 and 760, which puts
                // r1c1 on the screen centre. Tests look buttons up by these names, so they must
                // stay unique.
                m_Grid[r][c] = Make<Button>(name.c_str(), {340.0f + 200 * float(c), 1160.0f - 200 * float(r)});
            }
    }
    std::string SelectedName() {
        GameObject* s = selected();
        return s ? s->name() : "none";
    }
    Button* m_Grid[3][3] = {};
};

TEST_F(NavigationTest, ArrowsMoveTheSelectionToTheNearestControlThatWay) {
    struct Case {
        const char* from;
        KeyCode key;
        const char* to;
    } cases[] = {
        {"r1c1", KeyCode::UpArrow, "r0c1"},    {"r1c1", KeyCode::DownArrow, "r2c1"},
        {"r1c1", KeyCode::LeftArrow, "r1c0"},  {"r1c1", KeyCode::RightArrow, "r1c2"},
        {"r0c0", KeyCode::LeftArrow, "r0c0"},  // nothing that way: stays
        {"r0c0", KeyCode::UpArrow, "r0c0"},    {"r2c2", KeyCode::DownArrow, "r2c2"},
        {"r0c2", KeyCode::DownArrow, "r1c2"},  {"r2c0", KeyCode::RightArrow, "r2c1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // Each case selects its own starting button, so no case depends on where the one before
        // ended. The path relies on the canvas object being called "Canvas".
        es().SetSelectedGameObject(GameObject::Find(std::string("Canvas/") + c.from));
        Press(c.key);
        EXPECT_EQ(SelectedName(), c.to);
    }
}

TEST_F(NavigationTest, ControlsThatCannotBeSelectedAreSkippedAndAxisModesKeepTheirAxis) {
    // Three neighbours of r1c1 are each ruled out in a different way: not interactable on the
    // right, navigation None above, inactive below.
    m_Grid[1][2]->setInteractable(false);
    m_Grid[0][1]->setNavigation(Selectable::NavigationMode::None);
    m_Grid[2][1]->gameObject()->SetActive(false);
    es().SetSelectedGameObject(m_Grid[1][1]->gameObject());
    Press(KeyCode::RightArrow);
    EXPECT_NE(SelectedName(), "r1c2");
    // r0c2 and r2c2 lie at (200, 200) and (200, -200) from r1c1, equally good for a move to the
    // right, so the test accepts either.
    EXPECT_TRUE(SelectedName() == "r0c2" || SelectedName() == "r2c2") << SelectedName();

    es().SetSelectedGameObject(m_Grid[1][1]->gameObject());
    Press(KeyCode::UpArrow);
    EXPECT_TRUE(SelectedName() == "r0c0" || SelectedName() == "r0c2") << "r0c1 is not navigable: " << SelectedName();
    es().SetSelectedGameObject(m_Grid[1][1]->gameObject());
    Press(KeyCode::DownArrow);
    EXPECT_NE(SelectedName(), "r2c1") << "inactive";

    // r0c0 stands right above r1c0 and could be selected, so staying put on Up is due to the mode
    // alone.
    m_Grid[1][0]->setNavigation(Selectable::NavigationMode::Horizontal);
    es().SetSelectedGameObject(m_Grid[1][0]->gameObject());
    Press(KeyCode::UpArrow);
    EXPECT_EQ(SelectedName(), "r1c0") << "horizontal only";
    Press(KeyCode::RightArrow);
    EXPECT_EQ(SelectedName(), "r1c1");
    // The selection is still on r1c1 from the last press, with r1c0 free to its left; again only
    // the mode holds it back.
    m_Grid[1][1]->setNavigation(Selectable::NavigationMode::Vertical);
    Press(KeyCode::LeftArrow);
    EXPECT_EQ(SelectedName(), "r1c1") << "vertical only";
}

TEST_F(NavigationTest, ExplicitNavigationGoesOnlyWhereItIsTold) {
    Button* a = m_Grid[0][0];
    a->setNavigation(Selectable::NavigationMode::Explicit);
    // Automatic navigation would go to r0c1, the next button in the row. The far corner is named
    // instead, so the two rules cannot be confused.
    a->setSelectOnRight(m_Grid[2][2]);
    a->setSelectOnDown(m_Grid[0][2]);  // not below it: told is told
    es().SetSelectedGameObject(a->gameObject());
    Press(KeyCode::RightArrow);
    EXPECT_EQ(SelectedName(), "r2c2");
    es().SetSelectedGameObject(a->gameObject());
    Press(KeyCode::DownArrow);
    EXPECT_EQ(SelectedName(), "r0c2");
    es().SetSelectedGameObject(a->gameObject());
    Press(KeyCode::LeftArrow);
    EXPECT_EQ(SelectedName(), "r0c0") << "no target named";
    // The target can still be selected when it is named and is disabled only afterwards, so its
    // state has to be checked when the key arrives. The selection is still on r0c0 from the last
    // press.
    a->setSelectOnUp(m_Grid[1][1]);
    m_Grid[1][1]->setInteractable(false);
    Press(KeyCode::UpArrow);
    EXPECT_EQ(SelectedName(), "r0c0") << "a target that cannot be selected";
}

TEST_F(NavigationTest, EnterSubmitsTheSelectedButtonWhichFlashesItsPressedTint) {
    int clicks = 0;
    m_Grid[1][2]->onClick().AddListener([&] { ++clicks; });
    // Nothing is selected yet. The first arrow is used up on selecting r1c1, and only the second
    // moves on to r1c2.
    es().setFirstSelectedGameObject(m_Grid[1][1]->gameObject());
    Press(KeyCode::RightArrow);
    EXPECT_EQ(SelectedName(), "r1c1") << "the first arrow selects the starting control";
    Press(KeyCode::RightArrow);
    EXPECT_EQ(SelectedName(), "r1c2");
    engine().runFor(0.2);
    EXPECT_TRUE(Near(Tint(m_Grid[1][2]), ColorBlock::defaultColorBlock().selectedColor));
    EXPECT_TRUE(Near(Tint(m_Grid[1][1]), Color::white())) << "it was left";

    Press(KeyCode::Return);
    EXPECT_EQ(clicks, 1);
    // With the frame that Press ran, about 0.1 s has passed since Enter, which is just around the
    // end of the fade to the pressed tint; the tolerance allows for that. After another 0.3 s the
    // flash must be over and the button back to its selected tint.
    engine().runFor(0.09);
    EXPECT_TRUE(Near(Tint(m_Grid[1][2]), ColorBlock::defaultColorBlock().pressedColor, 0.03f));
    engine().runFor(0.3);
    EXPECT_TRUE(Near(Tint(m_Grid[1][2]), ColorBlock::defaultColorBlock().selectedColor));
}

TEST_F(NavigationTest, InputScriptKeyLinesNavigate) {
    int clicks = 0;
    m_Grid[2][0]->onClick().AddListener([&] { ++clicks; });
    es().SetSelectedGameObject(m_Grid[0][0]->gameObject());
    std::string error;
    // Two Downs lead from r0c0 through r1c0 to r2c0, whose listener counts the click. One click
    // there shows that the lines were played in order, with both moves done before Return.
    auto script = InputScript::Parse("0.1 key DownArrow\n0.2 key DownArrow\n0.3 key Return\n", "nav.input", error);
    ASSERT_TRUE(script) << error;
    auto playing = InputScript::Play(es(), *script);
    // Runs past the last line at 0.3 s, so the script has had time to finish.
    engine().runFor(0.5);
    EXPECT_TRUE(playing->finished());
    EXPECT_EQ(SelectedName(), "r2c0");
    EXPECT_EQ(clicks, 1);
}

TEST_F(SelectableTest, SlidersAndScrollbarsStepAlongTheirAxisAndNavigateAcrossIt) {
    Button* above = Make<Button>("Above", {540, 1300});
    Slider* slider = Make<Slider>("Volume", {540, 960}, {400, 40});
    Scrollbar* bar = Make<Scrollbar>("Bar", {540, 500}, {40, 400});
    bar->setDirection(Scrollbar::Direction::BottomToTop);
    // Five steps split 0..1 into four gaps: 0, 0.25, 0.5, 0.75 and 1. One arrow press therefore
    // moves the bar by 0.25.
    bar->setNumberOfSteps(5);
    slider->setValue(0.5f);
    es().SetSelectedGameObject(slider->gameObject());
    Press(KeyCode::RightArrow);
    // An arrow along the slider moves it by a tenth of its 0..1 range: 0.5 to 0.6, then two
    // presses back to 0.4.
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
    Press(KeyCode::LeftArrow);
    Press(KeyCode::LeftArrow);
    EXPECT_NEAR(slider->value(), 0.4f, 1e-5f);
    // With whole numbers one press moves by 1, from 3 to 4.
    slider->setWholeNumbers(true);
    slider->setMaxValue(10);
    slider->setValue(3);
    Press(KeyCode::RightArrow);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    // Up runs across the horizontal slider, so it leaves the value alone and moves the selection
    // instead.
    Press(KeyCode::UpArrow);
    EXPECT_EQ(selected(), above->gameObject());

    es().SetSelectedGameObject(bar->gameObject());
    Press(KeyCode::UpArrow);
    EXPECT_FLOAT_EQ(bar->value(), 0.25f) << "one of five steps";
    // Left runs across the vertical bar and so navigates, but all three controls are centred on x
    // = 540 and the selection stays.
    Press(KeyCode::LeftArrow);
    EXPECT_EQ(selected(), bar->gameObject()) << "nothing to its left";
}

TEST_F(SelectableTest, TemplatesGiveTransitionColoursAndExplicitTargetsThatCopiesKeep) {
    ComponentRegistry registry;
    // The types have to be registered before FromJson, which looks up the component names of the
    // template in this registry.
    RegisterCoreComponentTypes(registry);
    RegisterUiComponents(registry);
    // "../Quit" is relative to Play: up to Menu, then down to its child Quit. Each copy therefore
    // has to resolve it inside its own tree.
    const char* json = R"({"type": "ObjectTemplate", "root": {"name": "Menu", "rect": {"sizeDelta": [400, 400]},
      "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Play", "rect": {"sizeDelta": [100, 50]},
         "components": [{"type": "Image"},
                        {"type": "Button", "targetGraphic": "", "navigation": "Explicit", "selectOnDown": "../Quit",
                         "colors": {"pressedColor": [1, 0, 0], "fadeDuration": 0}}]},
        {"name": "Quit", "rect": {"sizeDelta": [100, 50]},
         "components": [{"type": "Image"}, {"type": "Toggle", "targetGraphic": "", "transition": "None"}]}
      ]}})";
    auto tpl = ObjectTemplate::FromJson("Menu.prefab", json, registry);
    ASSERT_TRUE(tpl);
    GameObject* a = tpl->Instantiate();
    // Two copies are made and the second is examined, so a target shared with the first copy would
    // be noticed.
    GameObject* b = tpl->Instantiate();
    auto* play = b->transform()->Find("Play")->gameObject()->GetComponent<Button>();
    auto* quit = b->transform()->Find("Quit")->gameObject()->GetComponent<Toggle>();
    EXPECT_EQ(play->navigation(), Selectable::NavigationMode::Explicit);
    EXPECT_EQ(play->FindSelectableOnDown(), quit) << "the copy's own Quit";
    EXPECT_NE(play->FindSelectableOnDown(), a->transform()->Find("Quit")->gameObject()->GetComponent<Toggle>());
    // The template gives three numbers for the colour; the missing alpha becomes 1.
    EXPECT_TRUE(Near(play->colors().pressedColor, {1, 0, 0, 1}));
    EXPECT_EQ(play->colors().fadeDuration, 0);
    EXPECT_EQ(quit->transition(), Selectable::Transition::None);

    // The key is spelled differently from the "pressedColor" used above, and an unknown key has to
    // be refused, not ignored.
    const char* bad = R"({"type": "ObjectTemplate", "root": {"name": "X", "components": [
      {"type": "Button", "colors": {"pressedColour": [1, 0, 0]}}]}})";
    std::string error;
    // If nothing is thrown, error stays empty and the search below fails the test, so this covers
    // both the refusal and the naming of the key.
    try {
        ObjectTemplate::FromJson("Bad.prefab", bad, registry);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("pressedColour"), std::string::npos) << error;
}

}  // namespace
}  // namespace bv::test
