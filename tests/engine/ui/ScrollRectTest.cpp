// Scroll views moved by direct drag, scroll and time steps, against positions worked out by hand
// (the spring is the critically damped smoothing step; inertia keeps decelerationRate^t).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// A 200 x 300 view (its own rectangle) over content 200 x 1000 hung from the view's top edge:
// the content's anchored y is how far it is scrolled down, 0..700.
class ScrollRectTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        RectTransform* view = MakeRect("Scroll View", canvas->transform(), {200, 300});
        m_Content = MakeRect("Content", view, {200, 1000});
        m_Content->setAnchorMin({0.5f, 1});
        m_Content->setAnchorMax({0.5f, 1});
        m_Content->setPivot({0.5f, 1});
        m_Scroll = view->gameObject()->AddComponent<ScrollRect>();
        m_Scroll->setContent(m_Content);
        m_Scroll->setHorizontal(false);
    }
    float y() const { return m_Content->anchoredPosition().y; }
    void Drag(float from, float to) {
        m_Scroll->BeginDragAt({0, from});
        m_Scroll->DragTo({0, to});
    }
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
};

TEST_F(ScrollRectTest, ClampedDragStopsAtTheEnds) {
    m_Scroll->setMovementType(ScrollRect::MovementType::Clamped);
    Drag(0, 100);
    EXPECT_FLOAT_EQ(y(), 100);
    m_Scroll->DragTo({0, 900});
    EXPECT_FLOAT_EQ(y(), 700);
    m_Scroll->DragTo({0, -50});
    EXPECT_FLOAT_EQ(y(), 0);
    m_Scroll->EndDrag();
    // A drag that never began moves nothing.
    m_Scroll->DragTo({0, 300});
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollRectTest, ElasticDragRubberBandsAndSpringsBack) {
    Drag(0, -100);
    // 100 past the top shows (1 - 1 / (100 * 0.55 / 300 + 1)) * 300 = 46.479 of it.
    EXPECT_NEAR(y(), -46.4789f, 1e-3);
    m_Scroll->EndDrag();
    const float expected[] = {-44.4125f, -39.7855f, -34.2150f};
    for (float want : expected) {
        m_Scroll->Step(kFrame);
        EXPECT_NEAR(y(), want, 2e-3);
    }
    for (int i = 0; i < 60; ++i) m_Scroll->Step(kFrame);
    EXPECT_NEAR(y(), 0, 1e-2);
    EXPECT_FLOAT_EQ(m_Scroll->velocity().y, 0);
}

TEST_F(ScrollRectTest, InertiaGlidesAndDecelerates) {
    struct Case {
        const char* name;
        bool inertia;
        float rate;
        float after;  // y after 0.5 s from 100 at 600 units/s
    } cases[] = {
        // v = 600 * 0.135^0.5 = 220.454; y = 100 + v * 0.5.
        {"default rate", true, 0.135f, 210.227f},
        {"no deceleration", true, 1.0f, 400.0f},
        {"inertia off", false, 0.135f, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Content->setAnchoredPosition({0, 100});
        m_Scroll->setInertia(c.inertia);
        m_Scroll->setDecelerationRate(c.rate);
        m_Scroll->setVelocity({0, 600});
        m_Scroll->Step(0.5f);
        EXPECT_NEAR(y(), c.after, 1e-2);
        m_Scroll->StopMovement();
        m_Scroll->Step(0.5f);
        EXPECT_NEAR(y(), c.after, 1e-2);
    }
}

TEST_F(ScrollRectTest, ReleasingAMovingDragKeepsItsVelocity) {
    m_Scroll->BeginDragAt({0, 0});
    for (int i = 1; i <= 30; ++i) {
        m_Scroll->DragTo({0, 10.0f * float(i)});
        m_Scroll->Step(kFrame);
    }
    // 10 units a frame is 600 units/s; the estimate closes in on it by dt * 10 per frame.
    EXPECT_GT(m_Scroll->velocity().y, 550);
    EXPECT_LT(m_Scroll->velocity().y, 601);
    m_Scroll->EndDrag();
    float released = y();
    m_Scroll->Step(kFrame);
    EXPECT_GT(y(), released + 8);
}

TEST_F(ScrollRectTest, ClampedInertiaStopsAtTheEnd) {
    m_Scroll->setMovementType(ScrollRect::MovementType::Clamped);
    m_Content->setAnchoredPosition({0, 650});
    m_Scroll->setVelocity({0, 5000});
    m_Scroll->Step(0.1f);
    EXPECT_FLOAT_EQ(y(), 700);
}

TEST_F(ScrollRectTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_FLOAT_EQ(m_Scroll->verticalNormalizedPosition(), 1);
    m_Scroll->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(y(), 700, 1e-3);
    m_Scroll->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(y(), 350, 1e-3);
    m_Content->setAnchoredPosition({0, 100});
    EXPECT_NEAR(m_Scroll->verticalNormalizedPosition(), 600.0f / 700, 1e-5);
    // Content no wider than the view.
    EXPECT_FLOAT_EQ(m_Scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, ContentShorterThanTheViewSticksToTheTop) {
    m_Content->setSizeDelta({200, 120});
    m_Scroll->setMovementType(ScrollRect::MovementType::Clamped);
    Drag(0, 80);
    EXPECT_FLOAT_EQ(y(), 0);
    m_Scroll->setMovementType(ScrollRect::MovementType::Unrestricted);
    m_Scroll->DragTo({0, 80});
    EXPECT_FLOAT_EQ(y(), 80);
}

TEST_F(ScrollRectTest, ScrollWheelMovesBySensitivityAlongTheAllowedAxis) {
    m_Scroll->setMovementType(ScrollRect::MovementType::Clamped);
    m_Scroll->setScrollSensitivity(20);
    m_Scroll->ScrollBy({0, -3});  // wheel down: content up
    EXPECT_FLOAT_EQ(y(), 60);
    m_Scroll->ScrollBy({2, 0.5f});  // vertical only: the larger component counts
    EXPECT_FLOAT_EQ(y(), 100);
    m_Scroll->ScrollBy({0, 100});
    EXPECT_FLOAT_EQ(y(), 0);
}

TEST_F(ScrollRectTest, ValueChangedAndLinkedScrollbarFollowTheContent) {
    RectTransform* track = MakeRect("Bar", m_Scroll->transform(), {20, 300});
    RectTransform* handle = MakeRect("Handle", track, {0, 0});
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    bar->setHandleRect(handle);
    bar->setDirection(Scrollbar::Direction::BottomToTop);
    m_Scroll->setVerticalScrollbar(bar);
    std::vector<Vector2> heard;
    m_Scroll->onValueChanged().AddListener([&](Vector2 p) { heard.push_back(p); });
    engine().step();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(bar->size(), 0.3f, 1e-5);
    EXPECT_NEAR(bar->value(), 1, 1e-5);
    EXPECT_NEAR(handle->anchorMin().y, 0.7f, 1e-5);
    EXPECT_NEAR(handle->anchorMax().y, 1.0f, 1e-5);
    engine().step();
    EXPECT_EQ(heard.size(), 1u);  // nothing moved

    bar->setValue(0.25f);
    EXPECT_NEAR(y(), 0.75f * 700, 1e-2);
    engine().step();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard.back().y, 0.25f, 1e-4);
    // Disabled views leave the bar alone.
    m_Scroll->setEnabled(false);
    bar->setValue(1);
    EXPECT_NEAR(y(), 0.75f * 700, 1e-2);
}

TEST_F(ScrollRectTest, AutoHideHidesTheBarWhileEverythingFits) {
    RectTransform* track = MakeRect("Bar", m_Scroll->transform(), {20, 300});
    auto* bar = track->gameObject()->AddComponent<Scrollbar>();
    bar->setHandleRect(MakeRect("Handle", track, {0, 0}));
    m_Scroll->setVerticalScrollbar(bar);
    m_Scroll->setVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    engine().step();
    EXPECT_TRUE(track->gameObject()->activeSelf());
    m_Content->setSizeDelta({200, 250});
    engine().step();
    EXPECT_FALSE(track->gameObject()->activeSelf());
}

// The view sits in the middle of the 1080 x 1920 screen: screen (540, 960) is its centre.
TEST_F(ScrollRectTest, InjectedDragMovesTheContentFromWhereTheDragBegan) {
    m_Scroll->gameObject()->AddComponent<Image>();
    EventSystem* es = EventSystem::current();
    es->InjectPointerDown({540, 960});
    // The first move passes the 10-pixel threshold and begins the drag there.
    for (float y = 980; y <= 1060; y += 20) {
        es->InjectPointerMove({540, y});
        engine().step();
    }
    EXPECT_FLOAT_EQ(y(), 80);
    EXPECT_TRUE(m_Scroll->isDragging());
    float v = m_Scroll->velocity().y;
    EXPECT_GT(v, 100);  // 20 units a frame, estimated over a few frames
    es->InjectPointerUp({540, 1060});
    EXPECT_FALSE(m_Scroll->isDragging());
    engine().step();
    EXPECT_GT(y(), 80);
    // A new press stops the glide before any drag.
    es->InjectPointerDown({540, 960});
    EXPECT_FLOAT_EQ(m_Scroll->velocity().y, 0);
    es->InjectPointerUp({540, 960});
    // A mouse wheel over the view scrolls it.
    float before = y();
    es->InjectScroll({540, 960}, {0, -1});
    EXPECT_FLOAT_EQ(y(), before + 1);
}

class ScrollbarTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Canvas* canvas = MakeCanvas();
        m_Track = MakeRect("Bar", canvas->transform(), {400, 20});
        m_Handle = MakeRect("Handle", m_Track, {0, 0});
        m_Handle->setAnchorMin({0, 0});
        m_Handle->setAnchorMax({0, 1});
        m_Bar = m_Track->gameObject()->AddComponent<Scrollbar>();
        m_Bar->setHandleRect(m_Handle);
        m_Bar->setSize(0.25f);
    }
    RectTransform* m_Track = nullptr;
    RectTransform* m_Handle = nullptr;
    Scrollbar* m_Bar = nullptr;
};

TEST_F(ScrollbarTest, HandleCoversSizeAtValueAlongItsDirection) {
    struct Case {
        Scrollbar::Direction direction;
        float value;
        float lo, hi;  // anchors on the bar's axis
    } cases[] = {
        {Scrollbar::Direction::LeftToRight, 0, 0, 0.25f},
        {Scrollbar::Direction::LeftToRight, 1, 0.75f, 1},
        {Scrollbar::Direction::LeftToRight, 0.5f, 0.375f, 0.625f},
        {Scrollbar::Direction::RightToLeft, 0, 0.75f, 1},
        {Scrollbar::Direction::TopToBottom, 1, 0, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.direction));
        m_Bar->setDirection(c.direction);
        m_Bar->setValue(c.value);
        m_Bar->setValue(c.value);
        int axis = m_Bar->axis();
        // Across its axis the handle spans the track, also after a change of direction.
        EXPECT_NEAR(axis == 0 ? m_Handle->anchorMax().y : m_Handle->anchorMax().x, 1, 1e-5);
        EXPECT_NEAR(axis == 0 ? m_Handle->anchorMin().x : m_Handle->anchorMin().y, c.lo, 1e-5);
        EXPECT_NEAR(axis == 0 ? m_Handle->anchorMax().x : m_Handle->anchorMax().y, c.hi, 1e-5);
    }
}

TEST_F(ScrollbarTest, StepsSnapTheValueAndNotifyOnlyOnChange) {
    std::vector<float> heard;
    m_Bar->onValueChanged().AddListener([&](float v) { heard.push_back(v); });
    m_Bar->setNumberOfSteps(5);
    m_Bar->setValue(0.3f);
    m_Bar->setValue(0.26f);  // still the 0.25 step
    m_Bar->setValue(NAN);
    m_Bar->setValue(7);
    m_Bar->SetValueWithoutNotify(0);
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_FLOAT_EQ(m_Bar->value(), 0);
}

TEST_F(ScrollbarTest, DraggingTheHandleAndPagingTheTrack) {
    // Track from x = -200 to 200; the handle covers 100 at value 0: -200..-100.
    m_Bar->PressAt({-150, 0});
    m_Bar->DragTo({0, 0});  // handle centre to 0: corner at 150 of the 300 it can travel
    EXPECT_NEAR(m_Bar->value(), 0.5f, 1e-4);
    m_Bar->DragTo({500, 0});
    EXPECT_FLOAT_EQ(m_Bar->value(), 1);
    m_Bar->Release();
    m_Bar->setValue(0);
    // Pressing beside the handle pages towards the pointer each frame until the handle is under it.
    m_Bar->PressAt({120, 0});
    engine().step();
    EXPECT_NEAR(m_Bar->value(), 0.25f, 1e-4);
    engine().runFrames(10);
    // The handle (0.75 * 300 - 200 = 25 .. 125 at value 0.75) now covers x = 120.
    EXPECT_NEAR(m_Bar->value(), 0.75f, 1e-4);
    m_Bar->Release();
    m_Bar->setInteractable(false);
    m_Bar->PressAt({-150, 0});
    m_Bar->DragTo({0, 0});
    EXPECT_NEAR(m_Bar->value(), 0.75f, 1e-4);
}

TEST_F(ScrollbarTest, InjectedPointerDragsTheHandle) {
    m_Track->gameObject()->AddComponent<Image>();
    m_Handle->gameObject()->AddComponent<Image>();
    EventSystem* es = EventSystem::current();
    // Track centre is screen (540, 960); the handle is over screen x 340..440.
    es->InjectPointerDown({390, 960});
    es->InjectPointerMove({540, 960});
    EXPECT_NEAR(m_Bar->value(), 0.5f, 1e-3);
    es->InjectPointerUp({540, 960});
    engine().runFrames(3);
    EXPECT_NEAR(m_Bar->value(), 0.5f, 1e-3);
}

}  // namespace
}  // namespace bv::test
