// Screen adaptation and configuration: the adapter's insets and the scaler's match on screens of
// other aspects, tap-outside-to-close with pass objects driven by injected pointer events, the
// guide panel's screen-tap reports, the configuration lookups, and the controls' script exports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/EngineTypes.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/scripting/EventDispatcher.h"
#include "framework/ui/FullScreenAdapter.h"
#include "framework/ui/FullScreenScaler.h"
#include "framework/ui/FullScreenTouchClose.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/ui/UIConfigure.h"
#include "framework/ui/UIGuidePanel.h"
#include "framework/ui/UIManager.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// The screen size and the padding shares are static, so both are put back around each test.
// Otherwise a test that picks another resolution would change the layout of the ones after it.
class ScreenAdaptationTest : public ScriptingTest {
protected:
    // Fonts load once per process, with the first laid-out text; one loaded before the live
    // object count is taken is not mistaken for a leak.
    void SetUp() override {
        TextGenerator().PreferredWidth("Ag", TextSettings{});
        ScriptingTest::SetUp();
        // The manager's settings and the padding shares go back to their defaults after the base
        // SetUp, so each test starts without insets.
        UIManager::ResetSettings();
        FullScreenAdapter::FullScreenTopPaddingP = 0;
        FullScreenAdapter::FullScreenBottomPaddingP = 0;
    }
    void TearDown() override {
        // 1080 x 1920 is the size the tap positions in the tests below are worked out for.
        Screen::SetResolution(1080, 1920);
        FullScreenAdapter::FullScreenTopPaddingP = 0;
        FullScreenAdapter::FullScreenBottomPaddingP = 0;
        ScriptingTest::TearDown();
    }
};

// GetScreenPadding is checked first by itself, then through UpdateContainer, which turns the same
// four numbers into the offsets of a container inside the panel.
TEST_F(ScreenAdaptationTest, AdapterInsetsWideScreensAndKeepsTheTallScreensShares) {
    struct Case {
        int w, h;
        Vector4 padding;  // left, right, top, bottom
        bool fullScreen;
    } cases[] = {
        // 2048 / 1536 = 1.33 < 1.78: w = 1920 / 1.333 = 1440, 180 each side.
        {1536, 2048, {180, 180, 0, 0}, false},
        {1080, 1920, {0, 0, 0, 0}, false},
        // 2340 / 1080 = 2.17 > 1.9: h = 2.1667 * 1080 = 2340; top 5 %, bottom 2 %.
        {1080, 2340, {0, 0, 117, 46.8f}, true},
    };
    // The shares are set for all three screens but count only on the full-screen one: 0.05 of 2340
    // is 117 and 0.02 is 46.8. The other two keep 0 at top and bottom.
    FullScreenAdapter::FullScreenTopPaddingP = 0.05f;
    FullScreenAdapter::FullScreenBottomPaddingP = 0.02f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetResolution(c.w, c.h);
        Vector4 p = FullScreenAdapter::GetScreenPadding();
        EXPECT_NEAR(p.x, c.padding.x, 1e-2);
        EXPECT_NEAR(p.y, c.padding.y, 1e-2);
        EXPECT_NEAR(p.z, c.padding.z, 1e-2);
        EXPECT_NEAR(p.w, c.padding.w, 1e-2);
        EXPECT_EQ(FullScreenAdapter::IsFullScreen(), c.fullScreen);

        GameObject* panel = GameObject::CreateUI("Panel");
        // The panel is as wide as the canvas is on the 1536 x 2048 screen. With 180 taken off each
        // side the container is 1440 - 360 = 1080 wide.
        panel->rectTransform()->setSizeDelta({1440, 1920});
        GameObject* container = GameObject::CreateUI("Container", panel->transform());
        auto* adapter = panel->AddComponent<FullScreenAdapter>();
        adapter->rectTransform.set(container->rectTransform());
        adapter->UpdateContainer();
        RectTransform* rt = container->rectTransform();
        // Left and bottom go into offsetMin as they are; right and top go into offsetMax negated,
        // because that corner moves inwards with negative values. The order in the vector is left,
        // right, top, bottom, so y belongs to offsetMax.x and w to offsetMin.y.
        EXPECT_NEAR(rt->offsetMin().x, c.padding.x, 1e-2);
        EXPECT_NEAR(rt->offsetMin().y, c.padding.w, 1e-2);
        EXPECT_NEAR(rt->offsetMax().x, -c.padding.y, 1e-2);
        EXPECT_NEAR(rt->offsetMax().y, -c.padding.z, 1e-2);
        EXPECT_NEAR(rt->rect().width, 1440 - 2 * c.padding.x, 1e-2);
        Object::DestroyImmediate(panel);
    }
    // Without a container nothing happens.
    GameObject* bare = GameObject::CreateUI("Bare");
    // The adapter has no target here, so the call has to return without touching anything.
    bare->AddComponent<FullScreenAdapter>()->UpdateContainer();
    Object::DestroyImmediate(bare);
}

// A match of 0 follows the width and 1 the height. Only 1080 x 2340 counts as tall; 1080 x 1920
// itself falls on the height side.
TEST_F(ScreenAdaptationTest, ScalerMatchesWidthOnTallScreensAndHeightOnWideOnes) {
    struct Case {
        int w, h;
        float match;
    } cases[] = {{1080, 2340, 0}, {1536, 2048, 1}, {1080, 1920, 1}};
    for (const auto& c : cases) {
        Screen::SetResolution(c.w, c.h);
        GameObject* go = GameObject::CreateUI("Canvas");
        auto* scaler = go->AddComponent<CanvasScaler>();
        // The scaler starts at 0.5, which is neither result, so a scaler that was left alone fails
        // in each of the cases.
        scaler->setMatchWidthOrHeight(0.5f);
        // The component sets the match as soon as it is added, so the CanvasScaler must already be
        // on the object.
        auto* s = go->AddComponent<FullScreenScaler>();
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match) << c.w << "x" << c.h;
        EXPECT_EQ(s->IsMatchHeight(), c.match == 1);
        Object::DestroyImmediate(go);
    }
}

// Counts the taps it hears, as a button would.
class TapCounter : public Behaviour, public IPointerClickHandler {
public:
    // The counter is borrowed, not owned, so it must outlive the component. Here it is a member of
    // the fixture.
    explicit TapCounter(int* count) : m_Count(count) {}
    std::string_view typeName() const override { return "TapCounter"; }
    void OnPointerClick(PointerEventData&) override { ++*m_Count; }

private:
    int* m_Count;
};

// A pop-up (300 x 300 in the middle of the screen) over a button at the bottom-left corner.
class TouchCloseTest : public ScreenAdaptationTest {
protected:
    void SetUp() override {
        ScreenAdaptationTest::SetUp();
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        // The button is created before the pop-up, so it lies below it in the canvas and the
        // pop-up's backdrop gets a tap first.
        m_Button = GameObject::CreateUI("Under", canvas->transform());
        m_Button->rectTransform()->setSizeDelta({200, 200});
        // The offset is from the screen centre (540, 960), which puts the button's middle at (140,
        // 160). With a size of 200 it covers 40 to 240 across and 60 to 260 up.
        m_Button->rectTransform()->setAnchoredPosition({-400, -800});
        m_Button->AddComponent<Image>();
        m_Button->AddComponent<TapCounter>(&m_Clicks);
        m_Popup = GameObject::CreateUI("Popup", canvas->transform());
        // This component makes the backdrop, which ends up as child 0 of the pop-up. Content comes
        // after it and so lies above, which lets it take its own taps.
        m_Close = m_Popup->AddComponent<FullScreenTouchClose>();
        GameObject* content = GameObject::CreateUI("Content", m_Popup->transform());
        content->rectTransform()->setSizeDelta({300, 300});
        content->AddComponent<Image>();
        // A frame runs before any pointer event is injected, so the new objects have been through
        // one engine step.
        engine().step();
    }
    GameObject* m_Button = nullptr;
    GameObject* m_Popup = nullptr;
    FullScreenTouchClose* m_Close = nullptr;
    int m_Clicks = 0;
};

TEST_F(TouchCloseTest, ATapOutsideClosesOnPressAndATapOnContentDoesNot) {
    Transform* area = m_Popup->transform()->GetChild(0);
    EXPECT_EQ(area->gameObject()->name(), "FullScreenTouchCloseArea");
    // The backdrop is twice the 1920 screen height in width, so it reaches well past the edges of
    // the canvas.
    EXPECT_NEAR(static_cast<RectTransform*>(area)->rect().width, 2 * 1920, 1e-3);
    EventSystem* es = EventSystem::current();
    es->InjectClick({540, 960});  // the pop-up's own content
    EXPECT_TRUE(m_Popup->activeSelf());
    // The press alone closes the pop-up. The release then comes with the backdrop gone, and the
    // button now exposed below must not take it as a click, since it never saw the press.
    es->InjectPointerDown({140, 160});  // over the button, under the backdrop
    EXPECT_FALSE(m_Popup->activeSelf());
    es->InjectPointerUp({140, 160});
    EXPECT_EQ(m_Clicks, 0);
}

TEST_F(TouchCloseTest, APassObjectUnderTheBackdropGetsTheTapAndThePopupStays) {
    m_Close->AddPassEventObject(m_Button);
    // Adding the same object twice keeps one entry. A second one would forward a tap twice, and a
    // single removal would leave the object still passing.
    m_Close->AddPassEventObject(m_Button);
    ASSERT_EQ(m_Close->passEventObjects->size(), 1u);
    EventSystem* es = EventSystem::current();
    es->InjectClick({140, 160});
    EXPECT_TRUE(m_Popup->activeSelf());
    EXPECT_EQ(m_Clicks, 1);
    // After the removal the same tap closes the pop-up and is no longer forwarded, so the count
    // stays at 1.
    m_Close->RemvoePassEventObject(m_Button);
    es->InjectClick({140, 160});
    EXPECT_FALSE(m_Popup->activeSelf());
    EXPECT_EQ(m_Clicks, 1);
}

// The list lies on top of the button and below the backdrop. The backdrop receives the pointer
// events and hands the whole drag to the list.
TEST_F(TouchCloseTest, ADragStartedOverAPassObjectIsForwardedFromBeginToEnd) {
    GameObject* view = GameObject::CreateUI("List", m_Button->transform());
    view->rectTransform()->setSizeDelta({200, 200});
    view->AddComponent<Image>();
    GameObject* content = GameObject::CreateUI("Rows", view->transform());
    content->rectTransform()->setSizeDelta({200, 1000});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->setContent(content->rectTransform());
    scroll->setHorizontal(false);
    // Unrestricted movement lets the content follow the pointer exactly. With clamping or elastic
    // edges the distance checked below would depend on the bounds.
    scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
    m_Close->AddPassEventObject(view);
    EventSystem* es = EventSystem::current();
    es->InjectPointerDown({140, 160});
    EXPECT_TRUE(m_Popup->activeSelf());  // a press on a pass object is passed, not a close
    // This first move of 40 pixels starts the drag. The list is then kept as the proxy target, so
    // later moves go to it wherever the pointer is.
    es->InjectPointerMove({140, 200});
    EXPECT_EQ(m_Close->dragProxyTarget.get(), view);
    es->InjectPointerMove({140, 260});
    // The distance counts from where the drag began, not from the press: 260 - 200 = 60, while the
    // press was at 160.
    EXPECT_NEAR(content->rectTransform()->anchoredPosition().y, 60, 1e-3);
    // The release has to reach the list as the end of the drag and clear the target. Otherwise the
    // list would stay in its dragging state. It is not a close either.
    es->InjectPointerUp({140, 260});
    EXPECT_FALSE(m_Close->dragProxyTarget);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(m_Popup->activeSelf());
}

TEST_F(ScreenAdaptationTest, GuidePanelReportsReleasedTapsWhileListening) {
    ASSERT_TRUE(StartLua());
    // The panel reports by calling this global Lua function by name, so the script has to define
    // it before the listening starts.
    ASSERT_EQ(Run("taps = 0 function SendListenScreenClickName() taps = taps + 1 end"), "");
    GameObject* go = GameObject::CreateUI("Guide");
    auto* guide = go->AddComponent<UIGuidePanel>();
    guide->StartListenScreenClick();
    // Starting twice must not register twice: a tap below still adds one to the count.
    guide->StartListenScreenClick();
    EXPECT_TRUE(guide->isListen);
    // The press alone reports nothing; the count rises in the frame that brings the release.
    PointerInput::Push({0, PointerPhase::Down, {10, 10}, 0});
    engine().step();
    EXPECT_EQ(Global("taps"), "0");
    PointerInput::Push({0, PointerPhase::Up, {10, 10}, 0});
    engine().step();
    EXPECT_EQ(Global("taps"), "1");
    // Down and up within one frame still counts.
    PointerInput::Push({-1, PointerPhase::Down, {10, 10}, 0});
    PointerInput::Push({-1, PointerPhase::Up, {10, 10}, 0});
    engine().step();
    EXPECT_EQ(Global("taps"), "2");
    // A full tap after the stop leaves the count at 2, so the flag and the reporting end together.
    guide->StopListenScreenClick();
    EXPECT_FALSE(guide->isListen);
    PointerInput::Push({0, PointerPhase::Down, {10, 10}, 0});
    PointerInput::Push({0, PointerPhase::Up, {10, 10}, 0});
    engine().step();
    EXPECT_EQ(Global("taps"), "2");
    // Deactivating the panel ends the listening too.
    guide->StartListenScreenClick();
    // Hiding the panel without calling StopListenScreenClick must not leave it reporting taps.
    go->SetActive(false);
    EXPECT_FALSE(guide->isListen);
}

TEST_F(TouchCloseTest, GuideForwardsTapsOnItsHighlightToAButtonElsewhere) {
    // The guide's highlight over the screen centre; the real button sits at the bottom-left.
    GameObject* canvas = GameObject::CreateUI("GuideCanvas");
    // The fixture's pop-up also has content in the middle of the screen. The higher sorting order
    // puts the highlight above it, so the tap at (540, 960) lands on the highlight.
    canvas->AddComponent<Canvas>()->setSortingOrder(10);
    GameObject* highlight = GameObject::CreateUI("Highlight", canvas->transform());
    highlight->rectTransform()->setSizeDelta({200, 200});
    highlight->AddComponent<Image>();
    GameObject* target = GameObject::CreateUI("Target", canvas->transform());
    // The target's middle is at (940, 1760), far from the tap, so a click on it can only have been
    // forwarded.
    target->rectTransform()->setAnchoredPosition({400, 800});
    int clicks = 0;
    target->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });
    auto* guide = GameObject::CreateUI("Guide")->AddComponent<UIGuidePanel>();
    guide->AddDispatcherAndReciever(highlight, target);
    // The pair is registered twice but the dispatcher holds one receiver, so one tap gives one
    // click.
    guide->AddDispatcherAndReciever(highlight, target);
    engine().step();
    // The guide adds the dispatcher to the highlight itself, and that component does the
    // forwarding.
    ASSERT_TRUE(highlight->GetComponent<EventDispatcher>());
    EXPECT_EQ(highlight->GetComponent<EventDispatcher>()->m_EventRecievers.size(), 1u);
    EventSystem::current()->InjectClick({540, 960});
    EXPECT_EQ(clicks, 1);
    // The guide is a root object of its own, so destroying the canvas does not remove it.
    Object::DestroyImmediate(canvas);
    Object::DestroyImmediate(guide->gameObject());
}

// Lookups come in two forms. Without a default, a missing key is logged and gives an empty value;
// with a default, the caller expects that the key may be missing and nothing is logged.
TEST_F(ScreenAdaptationTest, ConfigurationLookupsLogMissingKeysAndDefaultsDoNot) {
    GameObject* go = GameObject::CreateUI("Config");
    auto* c = go->AddComponent<UIConfigure>();
    c->Colors["gold"] = {1, 0.8f, 0, 1};
    c->IntegerParameters["rows"] = 4;
    c->Fonts["title"] = "DejaVu Sans";
    EXPECT_EQ(c->GetColor("gold"), (Color{1, 0.8f, 0, 1}));
    EXPECT_EQ(c->GetInt("rows"), 4);
    EXPECT_EQ(c->GetFont("title"), "DejaVu Sans");
    // The log is emptied here so the lines checked below can come only from the failed lookups.
    log().clear();
    // The empty values are transparent black, a null sprite, 0 and no font name, so a caller that
    // must tell 0 from a missing number needs the form with a default.
    EXPECT_EQ(c->GetColor("silver"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(c->GetSprite("icon"), nullptr);
    EXPECT_EQ(c->GetInt("cols"), 0);
    EXPECT_EQ(c->GetFont("body"), std::nullopt);
    for (const char* line : {"Can not find color of key: silver", "Can not find sprite of key: icon",
                             "Can not find integer parameter of key: cols", "Can not find Font of key: body"})
        EXPECT_TRUE(log().contains(line)) << line;
    // The number of log lines is taken before the calls with defaults and must be the same after
    // them.
    size_t lines = log().entries().size();
    EXPECT_EQ(c->GetColor("silver", Color::white()), Color::white());
    EXPECT_EQ(c->GetInt("cols", 3), 3);
    EXPECT_EQ(c->GetFont("body", std::string("x")), "x");
    EXPECT_EQ(log().entries().size(), lines);
}

TEST_F(ScreenAdaptationTest, ConfigurationTablesComeFromTheTemplate) {
    ComponentRegistry registry;
    RegisterCoreComponentTypes(registry);
    RegisterPanelComponents(registry);
    // A colour may have three or four numbers, and the fourth is alpha. A null sprite is accepted
    // as an entry. The canvas size replaces the scaler's own values before the component is used.
    const char* json = R"({"type": "ObjectTemplate", "root": {"name": "Pop", "rect": {}, "components": [
        {"type": "UIConfigure", "Colors": {"win": [0, 1, 0], "lose": [1, 0, 0, 0.5]},
         "IntegerParameters": {"max": 9}, "Fonts": {"title": "Bold"}, "Sprites": {"none": null}},
        {"type": "FullScreenScaler", "CanvasWidth": 1920, "CanvasHeight": 1080}]}})";
    auto tpl = ObjectTemplate::FromJson("Pop.prefab", json, registry, nullptr);
    GameObject* go = tpl->Instantiate();
    auto* c = go->GetComponent<UIConfigure>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetColor("lose"), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(c->GetInt("max"), 9);
    EXPECT_EQ(c->GetFont("title"), "Bold");
    EXPECT_EQ(go->GetComponent<FullScreenScaler>()->CanvasWidth, 1920);
    // The word in place of a number must be refused while the template is read, with the path of
    // the entry in the message, so the author of the content can find it.
    const char* bad = R"({"type": "ObjectTemplate", "root": {"name": "Pop", "rect": {}, "components": [
        {"type": "UIConfigure", "IntegerParameters": {"max": "nine"}}]}})";
    try {
        ObjectTemplate::FromJson("Bad.prefab", bad, registry, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("IntegerParameters/max"), std::string::npos) << e.what();
    }
}

TEST_F(ScreenAdaptationTest, ScriptsDriveTheControlsThroughTheirExports) {
    ASSERT_TRUE(StartLua());
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* field = GameObject::CreateUI("NameField", canvas->transform());
    GameObject* text = GameObject::CreateUI("Text", field->transform());
    text->AddComponent<Text>();
    auto* input = field->AddComponent<InputField>();
    // The field shows its content through a separate Text component, which is connected before the
    // script uses the field.
    input->setTextComponent(text->GetComponent<Text>());
    GameObject* view = GameObject::CreateUI("View", canvas->transform());
    view->rectTransform()->setSizeDelta({100, 100});
    GameObject* rows = GameObject::CreateUI("Rows", view->transform());
    // The rows are 500 high in a view of 100, so there are 400 pixels to scroll.
    rows->rectTransform()->setSizeDelta({100, 500});
    view->AddComponent<ScrollRect>()->setContent(rows->rectTransform());
    // The Name content type capitalizes each word, so "ann lee" is heard once as "Ann Lee". An
    // owner is passed to its listener as self, while with nil the function gets the text alone.
    // Deactivating the field fires the end-edit listener. A number in place of a function raises
    // an error, caught by pcall.
    ASSERT_EQ(Run(R"(
        local f = GameObject.Find("Canvas/NameField"):GetComponent("InputField")
        heard = {}
        local owner = { tag = "owner" }
        f.contentType = InputField.ContentType.Name
        f:AddValueChangedListener(owner, function(self, t) heard[#heard + 1] = self.tag .. ":" .. t end)
        f:AddEndEditListener(nil, function(t) ended = t end)
        f.characterLimit = 10
        f.text = "ann lee"
        f:ActivateInputField()
        f:DeactivateInputField()
        local s = GameObject.Find("Canvas/View"):GetComponent("ScrollRect")
        s.movementType = ScrollRect.MovementType.Clamped
        s.verticalNormalizedPosition = 0
        pos = s.content.anchoredPosition.y
        ok = pcall(function() f:AddValueChangedListener(nil, 5) end)
        heardText = table.concat(heard, ",")
    )"), "");
    EXPECT_EQ(Global("heardText"), "owner:Ann Lee");
    EXPECT_EQ(Global("ended"), "Ann Lee");
    // Position 0 is the bottom of the list. The lower edges then meet at -50 from the view's
    // centre, and the middle of the rows is 250 above that edge, which gives 200.
    EXPECT_EQ(Global("pos"), "200");
    EXPECT_EQ(Global("ok"), "false");
    // The limit set by the script reaches the C++ component. The name has 7 characters, so it is
    // not cut.
    EXPECT_EQ(input->characterLimit(), 10);
    Object::DestroyImmediate(canvas);
}

}  // namespace
}  // namespace bv::fw::test
