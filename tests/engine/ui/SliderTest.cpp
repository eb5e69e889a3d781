/*
 * Checks Slider from two sides: through its setters, and through pointer input injected into the
 * EventSystem. SliderTest hands out a bare slider for the setter tests, while SliderPointerTest
 * builds a control with images, a slide area and a handle and logs the values its listener
 * receives. Results are read back from value(), from the listeners and from the anchors of the
 * fill and handle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class SliderTest : public EngineTest {
protected:
    // A new canvas is made on every call and the slider's object hangs under it, so the pointer
    // returned is not for the caller to delete.
    Slider* makeSlider() {
        Canvas* canvas = MakeCanvas();
        RectTransform* rt = MakeRect("Progress", canvas->transform(), {400, 20});
        return rt->gameObject()->AddComponent<Slider>();
    }
};

TEST_F(SliderTest, ValueIsClampedAndRounded) {
    struct Case {
        const char* name;
        float min, max;
        bool whole;
        float in, out;
    } cases[] = {
        {"inside", 0, 1, false, 0.3f, 0.3f},
        {"below", 0, 1, false, -2, 0},
        {"above", 0, 1, false, 1.7f, 1},
        {"whole, rounds down", 0, 10, true, 3.4f, 3},
        {"whole, rounds up", 0, 10, true, 3.6f, 4},
        {"whole, half to even", 0, 10, true, 2.5f, 2},
        {"whole, clamped first", 0, 10, true, 12.5f, 10},
        {"negative range", -5, -1, false, 0, -1},
        {"min above max", 10, 0, false, 20, 10},
        {"infinite input", 0, 1, false, INFINITY, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slider* s = makeSlider();
        s->setWholeNumbers(c.whole);
        s->setMinValue(c.min);
        s->setMaxValue(c.max);
        // The value goes in last, so that it meets the row's own range. Set earlier, 3.4 would
        // already be cut to the default maximum of 1.
        s->setValue(c.in);
        EXPECT_FLOAT_EQ(s->value(), c.out);
        // The parent is the canvas object from makeSlider(), so the slider goes with it and each
        // row starts afresh.
        Object::DestroyImmediate(s->gameObject()->parent());
    }
}

TEST_F(SliderTest, ListenersHearRealChangesOnly) {
    Slider* s = makeSlider();
    std::vector<float> heard;
    s->onValueChanged().AddListener([&](float v) { heard.push_back(v); });

    s->setValue(0.5f);
    s->setValue(0.5f);        // no change
    s->setValue(3);           // clamped to 1
    s->setValue(NAN);         // refused
    s->SetValueWithoutNotify(0.2f);
    // The silent 0.2 above left no entry, but a clamp caused by a new range does notify.
    s->setMaxValue(0.1f);     // re-clamps 0.2 to 0.1 and says so
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 1.0f, 0.1f}));
    EXPECT_FLOAT_EQ(s->value(), 0.1f);

    // A listener removing itself while called does not disturb the others.
    int once = 0, always = 0;
    // AddListener returns the id only after the lambda exists, so the lambda captures the variable
    // by reference and reads it when called. A capture by value would hold 0.
    int id = 0;
    id = s->onValueChanged().AddListener([&](float) {
        ++once;
        s->onValueChanged().RemoveListener(id);
    });
    s->onValueChanged().AddListener([&](float) { ++always; });
    s->setValue(0.05f);
    s->setValue(0.0f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
}

TEST_F(SliderTest, NormalizedValueAndFillFollowTheValue) {
    Slider* s = makeSlider();
    RectTransform* fill = MakeRect("Fill", s->transform(), {0, 0});
    // With a size delta of 0 and stretched anchors, the fill's size comes from its anchors alone:
    // 0.25 of 400 is 100 wide.
    fill->setAnchorMin({0, 0});
    fill->setAnchorMax({1, 1});
    RectTransform* handle = MakeRect("Handle", s->transform(), {20, 20});
    s->setFillRect(fill);
    s->setHandleRect(handle);
    s->setMinValue(10);
    s->setMaxValue(20);

    s->setNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(s->value(), 12.5f);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.25f);
    ExpectNear(fill->rect().size(), {100, 20});
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.25f);

    // Reversing mirrors the anchors: the fill covers 1 - 0.25 = 0.75 up to 1, and the handle sits
    // at 0.75.
    s->setDirection(Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill->anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 0.75f);

    // Minimum and maximum are now both 10. The empty range must give 0, not a division by zero.
    s->setMaxValue(10);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.0f);
}

// A 400 x 20 slider in the middle of the 1080 x 1920 screen (x 340..740); the handle slides in a
// full-size area.
class SliderPointerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        RectTransform* rt = MakeRect("Slider", canvas->transform(), {400, 20});
        rt->gameObject()->AddComponent<Image>();
        RectTransform* area = MakeRect("Handle Slide Area", rt, {0, 0});
        area->setAnchorMin({0, 0});
        area->setAnchorMax({1, 1});
        m_Handle = MakeRect("Handle", area, {20, 0});
        m_Handle->gameObject()->AddComponent<Image>();
        m_Slider = rt->gameObject()->AddComponent<Slider>();
        m_Slider->setHandleRect(m_Handle);
        // Ten whole steps over 400 units make each step 40 wide.
        m_Slider->setMaxValue(10);
        m_Slider->setWholeNumbers(true);
        m_Slider->onValueChanged().AddListener([this](float v) { m_Heard.push_back(v); });
    }
    Slider* m_Slider = nullptr;
    RectTransform* m_Handle = nullptr;
    std::vector<float> m_Heard;
};

TEST_F(SliderPointerTest, PressOnTheTrackJumpsAndDraggingFollows) {
    EventSystem* es = EventSystem::current();
    es->InjectPointerDown({640, 960});  // 300 of 400: 7.5, whole numbers round half to even
    EXPECT_FLOAT_EQ(m_Slider->value(), 8);
    // 302 of 400 gives 7.55, which still rounds to 8, so this move adds nothing to m_Heard. The
    // next one lies left of the track and clamps to 0.
    es->InjectPointerMove({642, 960});  // no threshold for sliders
    es->InjectPointerMove({200, 960});
    EXPECT_FLOAT_EQ(m_Slider->value(), 0);
    es->InjectPointerUp({200, 960});
    EXPECT_EQ(m_Heard, (std::vector<float>{8, 0}));
}

TEST_F(SliderPointerTest, GrabbingTheHandleOffCentreDoesNotJump) {
    m_Slider->setValue(5);  // handle centre at screen x 540
    // Drops the 5 that setValue() has just reported.
    m_Heard.clear();
    EventSystem* es = EventSystem::current();
    // The handle is 20 wide and spans 530 to 550, so 547 lands on it, 7 right of its centre.
    es->InjectPointerDown({547, 960});
    EXPECT_FLOAT_EQ(m_Slider->value(), 5);
    es->InjectPointerMove({627, 960});  // 80 further: 2 steps of 40
    EXPECT_FLOAT_EQ(m_Slider->value(), 7);
    es->InjectPointerUp({627, 960});
    m_Slider->setInteractable(false);
    // The left end of the track would mean 0, but a slider that is not interactable keeps its 7.
    es->InjectPointerDown({340, 960});
    EXPECT_FLOAT_EQ(m_Slider->value(), 7);
    EXPECT_EQ(m_Heard, (std::vector<float>{7}));
}

}  // namespace
}  // namespace bv::test
