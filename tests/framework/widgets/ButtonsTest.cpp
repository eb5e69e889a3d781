// The game's button, the drag-to-turn model and the invisible click area, driven by pointer
// events injected into the event system: one label per state, tints that keep each graphic's own
// colour, the click sound (not for a disabled button), the press animation, and turning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "framework/audio/SoundManager.h"
#include "framework/widgets/Clickable.h"
#include "framework/widgets/ModelYaw.h"
#include "framework/widgets/NButton.h"
#include "tests/framework/widgets/WidgetFixture.h"

namespace bv::fw::test {
namespace {

// A 200 x 100 control in the middle of a 1080 x 1920 overlay canvas: (540, 960) is on it.
class ButtonsTest : public WidgetTest {
protected:
    // The base fixture goes first, because the canvas and the current event system are taken from
    // the engine it brings up.
    void SetUp() override {
        WidgetTest::SetUp();
        m_Canvas = GameObject::CreateUI("Canvas");
        m_Canvas->AddComponent<Canvas>();
        m_Events = EventSystem::current();
    }
    GameObject* Control(const char* name) {
        GameObject* go = GameObject::CreateUI(name, m_Canvas->transform());
        go->rectTransform()->setSizeDelta({200, 100});
        return go;
    }
    // The object stays inactive while its parts are added, so the button is first enabled with its
    // graphic, label paths, sound and fade time already set. Enabling it earlier would let it
    // start with these still missing.
    NButton* Button() {
        GameObject* go = Control("Button");
        go->SetActive(false);
        auto* image = go->AddComponent<Image>();
        // The half green tells a multiplied tint from a replaced colour: 0.78 times this gives
        // (0.78, 0.39, 0), while a plain grey tint would show equal channels.
        image->setColor({1, 0.5f, 0, 1});
        for (const char* n : {"Normal", "Highlighted", "Pressed"}) GameObject::CreateUI(n, go->transform())->AddComponent<Text>();
        auto* b = go->AddComponent<NButton>();
        b->setTargetGraphic(image);
        b->NormalText.setPath("Normal");
        b->HighlightedText.setPath("Highlighted");
        b->PressedText.setPath("Pressed");
        b->audioName = "ui_click";
        b->fadeDuration = 0.1f;
        go->SetActive(true);
        return b;
    }
    // Looks the button up by its path, so a test using this helper or ImageColor must have called
    // Button() first.
    static bool Shown(const char* label) {
        return GameObject::Find("Canvas/Button")->transform()->Find(label)->gameObject()->activeSelf();
    }
    Color ImageColor() { return GameObject::Find("Canvas/Button")->GetComponent<Image>()->color(); }
    static constexpr Vector2 kOn{540, 960};
    GameObject* m_Canvas = nullptr;
    EventSystem* m_Events = nullptr;
};

TEST_F(ButtonsTest, EachStateShowsItsLabelAndFadesItsTintOverTheOwnColour) {
    NButton* b = Button();
    EXPECT_TRUE(Shown("Normal"));
    EXPECT_FALSE(Shown("Pressed"));
    m_Events->InjectPointerDown(kOn, 0);
    EXPECT_TRUE(Shown("Pressed"));
    EXPECT_FALSE(Shown("Normal"));
    engine().runFrames(6);  // 0.2 s, past the fade
    EXPECT_EQ(ImageColor(), Color(0.78f, 0.39f, 0, 1)) << "pressed tint times the image's orange";
    // The pointer is still over the control when it lifts, yet the expected tint is the normal one
    // and not a highlighted one.
    m_Events->InjectPointerUp(kOn, 0);
    engine().runFrames(6);
    EXPECT_EQ(ImageColor(), Color(1, 0.5f, 0, 1)) << "a touch that lifts leaves: back to normal";
    b->setInteractable(false);
    engine().runFrames(6);
    EXPECT_TRUE(Shown("Normal")) << "no disabled label: the normal one shows";
    EXPECT_EQ(ImageColor(), Color(0.78f, 0.39f, 0, 0.5f));
}

// With a time scale of 0, scaled time stands still, so a fade that used it would stay at red 1.
// One frame of about 0.033 s into a 0.1 s fade must land strictly between 1 and 0.78.
TEST_F(ButtonsTest, TheTintFadesOnUnscaledTime) {
    Button();
    engine().time().timeScale = 0;
    m_Events->InjectPointerDown(kOn, 0);
    engine().step();
    Color mid = ImageColor();
    EXPECT_LT(mid.r, 1.0f);
    EXPECT_GT(mid.r, 0.78f);
    engine().runFrames(6);
    EXPECT_EQ(ImageColor(), Color(0.78f, 0.39f, 0, 1)) << "a paused game still fades";
}

TEST_F(ButtonsTest, AClickPlaysTheSoundUnlessTheButtonIsDisabled) {
    App::Instance().AddManager<SoundManager>("SoundManager");
    NButton* b = Button();
    bool clicked = false;
    b->onClick().AddListener([&] { clicked = true; });
    m_Events->InjectClick(kOn, 0);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(log().contains("SoundClip: PlayClip Name===ui_click"));
    // Emptied so that the line logged by the first click cannot satisfy or spoil the search after
    // the second.
    log().clear();
    b->setInteractable(false);
    m_Events->InjectClick(kOn, 0);
    EXPECT_FALSE(log().contains("SoundClip: PlayClip"));
}

// The clip lasts 0.3 s and three frames take 0.1 s, so finding it stopped proves that the hold cut
// it short and not that it ran out. On release it plays on from 0.05 s instead of starting again
// at 0; no frame runs before that check, so the time read is the exact resume point.
TEST_F(ButtonsTest, APressPlaysTheClipAndHoldingStopsItAfterFiftyMilliseconds) {
    NButton* b = Button();
    auto* anim = b->gameObject()->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->AddClip(AnimationClip::FromJson("press", nlohmann::json::parse(R"({"type": "AnimationClip", "length": 0.3,
        "curves": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.3, [0.9, 0.9, 1]]]}]})")),
                  "press");
    b->animationClip = "press";
    m_Events->InjectPointerDown(kOn, 0);
    EXPECT_TRUE(anim->IsPlaying("press"));
    engine().runFrames(3);
    EXPECT_FALSE(anim->IsPlaying("press")) << "held: stopped";
    m_Events->InjectPointerUp(kOn, 0);
    EXPECT_TRUE(anim->IsPlaying("press"));
    EXPECT_FLOAT_EQ(anim->State("press")->time, 0.05f);
}

TEST_F(ButtonsTest, ADragTurnsTheModelOneDegreeAPixelAndResetRestoresIt) {
    GameObject* model = GameObject::Create("Hero");
    model->transform()->setLocalEulerAngles({0, 20, 0});
    GameObject* area = Control("Preview");
    area->AddComponent<Touchable>();
    auto* yaw = area->AddComponent<ModelYaw>();
    yaw->setModel(model->transform());
    engine().step();
    m_Events->InjectDrag(kOn, kOn + Vector2{30, 0}, 3, 0);
    // 20 - 30 = -10 degrees, which reads back as 350 in the 0 to 360 range. The reset then returns
    // to the starting 20, not to 0.
    EXPECT_NEAR(model->transform()->localEulerAngles().y, 350, 1e-3) << "+30 px turns by -30 degrees";
    yaw->ResetRotation();
    EXPECT_NEAR(model->transform()->localEulerAngles().y, 20, 1e-3);
}

TEST_F(ButtonsTest, AnInvisibleAreaRunsItsActionOnAClickAndDrawsNothing) {
    GameObject* area = Control("Tap");
    auto* tap = area->AddComponent<Clickable>();
    int clicks = 0;
    tap->OnClick = [&] { ++clicks; };
    m_Events->InjectClick(kOn, 0);
    // The control covers x 440 to 640 and y 910 to 1010, so this click misses it and the count
    // must stay at 1.
    m_Events->InjectClick({10, 10}, 0);
    EXPECT_EQ(clicks, 1);
    // Forces the mesh to be built, so a vertex count of 0 means that nothing is drawn and not that
    // building is still pending.
    tap->EnsureMesh();
    EXPECT_EQ(tap->mesh().currentVertCount(), 0);
}

}  // namespace
}  // namespace bv::fw::test
