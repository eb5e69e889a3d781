// UI tweens on UI elements: counting texts, formats, delayed anchored moves, point chains, blur.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/tween/CameraBlur.h"
#include "framework/tween/UITweenBlur.h"
#include "framework/tween/UITweenNumberChange.h"
#include "framework/tween/UITweenPosition.h"
#include "framework/tween/UITweenSequence.h"
#include "framework/tween/UITweenTextNumber.h"
#include "tests/framework/tween/TweenFixture.h"

namespace bv::fw::test {
namespace {

// CreateUI gives the objects a RectTransform, which the anchored moves and the point chain need.
// Frames and Calls come from TweenTest; the frame counts below fit a step of 0.05 s, so a tween of
// 0.5 s ends on its tenth frame.
class UITweens : public TweenTest {
protected:
    GameObject* UiObject(const std::string& name) { return GameObject::CreateUI(name); }
};

// One second is 20 frames, so the 24 frames of the loop run a little past the end and also show
// that the text stays at 10.
TEST_F(UITweens, NumberChangeCountsWholeNumbersAndEndsOnTheExactValue) {
    GameObject* go = UiObject("count");
    Text* text = go->AddComponent<Text>();
    auto* count = go->AddComponent<UITweenNumberChange>();
    count->m_Text.set(text);
    count->from = 0;
    count->to = 10;
    count->duration = 1;
    count->SetOnStepComplete(Callback());
    count->Restart();
    std::vector<std::string> shown;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        // Only changes are recorded, so frames that repeat a number collapse into one entry, while
        // a skipped number or a step back would still show in the list.
        if (shown.empty() || shown.back() != text->text()) shown.push_back(text->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The step callback gets the new whole number and fires once for each. The starting 0 is shown
    // but not reported.
    EXPECT_EQ(Calls(), "[1][2][3][4][5][6][7][8][9][10]");
}

TEST_F(UITweens, NumberChangeToAFractionShowsTheWholePartThenTheFraction) {
    GameObject* go = UiObject("count");
    Text* text = go->AddComponent<Text>();
    auto* count = go->AddComponent<UITweenNumberChange>();
    count->m_Text.set(text);
    // The target 2.5 cannot be reached by counting whole numbers: the running text drops the
    // fraction, and the exact value is written when the tween completes on frame 10.
    count->to = 2.5f;
    count->duration = 0.5f;
    count->Restart();
    Frames(9);
    EXPECT_EQ(text->text(), "2");  // the copy in the last frame, before the end
    Frames(1);
    EXPECT_EQ(text->text(), "2.5");
    EXPECT_EQ(UITweenNumberChange::GeneralForm(100.0f), "100");
}

TEST(UITweenTextNumberFormat, CompositeFormats) {
    struct Case {
        std::string format;
        double value;
        std::string want;
    };
    // Halves round away from zero, so 2.5 gives 3, -2.5 gives -3 and 0.25 with one decimal gives
    // 0.3. Doubled braces stand for literal ones. A format that cannot be used, with index 1 or an
    // unclosed brace, falls back to the plain value.
    const std::vector<Case> cases = {
        {"{0:0}", 2.5, "3"},          {"{0:0}", -2.5, "-3"},          {"{0:0}", 2.4, "2"},
        {"{0:0.00}", 3.14159, "3.14"}, {"Gold: {0:0}", 41.6, "Gold: 42"}, {"{0:N2}", 1234.5, "1,234.50"},
        {"{0:F1}", 0.25, "0.3"},       {"{0}", 2.5, "2.5"},              {"{{{0:0}}}", 7, "{7}"},
        {"{0:#,0}", 1234567, "1,234,567"}, {"{1}", 5, "5"},              {"{0", 5, "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(UITweenTextNumber::Format(c.format, c.value), c.want) << c.format;
}

TEST_F(UITweens, AnchoredMovesWaitOutTheirDelay) {
    GameObject* go = UiObject("panel");
    auto* rect = go->rectTransform();
    rect->setAnchoredPosition3D({7, 7, 0});
    auto* move = go->AddComponent<UITweenPosition>();
    move->from = {0, 0, 0};
    move->to = {100, 0, 0};
    move->duration = 1;
    move->delay = 0.5f;
    move->Restart();
    // The delay of 0.5 s is 10 frames. During the first 9 the element keeps its own position (7,
    // 7); the tween's from value is not applied early.
    for (int i = 0; i < 9; ++i) {
        Frames(1);
        EXPECT_TRUE((rect->anchoredPosition3D() == Vector3{7, 7, 0})) << i;
    }
    // Frame 21 lies inside the move, which runs from about frame 10 to frame 30, so x is strictly
    // between the ends.
    Frames(12);
    EXPECT_LT(rect->anchoredPosition3D().x, 100);
    EXPECT_GT(rect->anchoredPosition3D().x, 0);
    // A callback set while the tween is running still fires, once and without arguments.
    move->SetOnComplete(Callback());
    Frames(20);
    EXPECT_TRUE((rect->anchoredPosition3D() == Vector3{100, 0, 0}));
    EXPECT_EQ(Calls(), "[]");
}

TEST_F(UITweens, ASequenceOfPointsPassesEachThenIsForgotten) {
    GameObject* go = UiObject("path");
    auto* seq = go->AddComponent<UITweenSequence>();
    seq->m_Transform.set(go->rectTransform());
    seq->easeType = 1;
    seq->SetOnComplete(Callback());
    // Each point takes 0.2 s, or 4 frames. With the copy one frame behind, the first point is seen
    // on frame 5 and the second on frame 9; the chain ends on frame 12.
    seq->AddSequences({{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 0.2f);
    seq->Play();
    // The element shows the value of the frame before (it is copied before tweens advance).
    Frames(5);
    EXPECT_TRUE((go->rectTransform()->anchoredPosition3D() == Vector3{10, 0, 0}));
    Frames(4);
    EXPECT_TRUE((go->rectTransform()->anchoredPosition3D() == Vector3{10, 10, 0}));
    EXPECT_EQ(Calls(), "");
    Frames(3);
    EXPECT_TRUE((go->rectTransform()->anchoredPosition3D() == Vector3{0, 10, 0}));
    EXPECT_EQ(Calls(), "[]");
    // Once complete, the sequence handle is no longer active, so it must not be used to steer the
    // finished chain.
    EXPECT_FALSE(seq->sequence.IsActive());
}

TEST_F(UITweens, BlurRadiusFollowsTheTweenButOnlyAFilterGetsTheFinalValue) {
    // The radius is static and shared by the whole process, so it is set to 0 before the test and
    // again at its end.
    CameraBlur::blurRadius = 0;
    GameObject* go = UiObject("blur");
    auto* blur = go->AddComponent<UITweenBlur>();
    blur->from = 0;
    blur->to = 8;
    blur->duration = 0.5f;
    blur->Restart();
    Frames(5);
    float midway = CameraBlur::blurRadius;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 8);
    Frames(10);
    EXPECT_LT(CameraBlur::blurRadius, 8);  // no filter set: the end is not written
    // The second run differs only in having a filter set. Its 15 frames again outlast the 10 of
    // the tween, and this time the end value 8 is written.
    blur->CameraBlur.set(go->AddComponent<CameraBlur>());
    blur->Restart();
    Frames(15);
    EXPECT_FLOAT_EQ(CameraBlur::blurRadius, 8);
    CameraBlur::blurRadius = 0;
}

}  // namespace
}  // namespace bv::fw::test
