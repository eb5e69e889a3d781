// The small controls as panels use them: countdown texts second by second, composite formats,
// priority groups, the radar's geometry, grey-outs that give every graphic its own material back,
// and the recycling scroll view's shared item callbacks.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/widgets/ButtonDisableGray.h"
#include "framework/widgets/CompositeFormat.h"
#include "framework/widgets/CountDownFormatTime.h"
#include "framework/widgets/DynamicScrollViewItem.h"
#include "framework/widgets/PassportLevelItem.h"
#include "framework/widgets/PriorityVisibleGroup.h"
#include "framework/widgets/Radar.h"
#include "tests/framework/widgets/WidgetFixture.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

using Format = CountDownFormatTime::FormatTypeEnum;

TEST(CompositeFormat, FormatsIndexedItemsWithPaddingAlignmentAndEscapes) {
    // With error set, the expected text still holds the format's own characters for the item that
    // failed, so a bad format stays readable on screen instead of vanishing.
    struct Case {
        const char* format;
        std::vector<int64_t> values;
        const char* expect;
        bool error;
    };
    // The D2 case shows that the minus sign is not counted as a digit: -4 becomes -04. In
    // "{{{0}}}" the outer pairs are escapes for single braces and the inner pair is the item,
    // giving {5}. When an index has no value, as in "{0} and {1}" with one value, the good item is
    // still filled in and the other is left as written.
    const Case cases[] = {
        {"{0}Days {1}:{2:D2}:{3:D2}", {1, 1, 1, 1}, "1Days 1:01:01", false},
        {"{0:D3}|{0:00}|{0,4}|{0,-4}|", {7}, "007|07|   7|7   |", false},
        {"{{{0}}}", {5}, "{5}", false},
        {"{1:D2}", {-3, -4}, "-04", false},
        {"{0} and {1}", {1}, "1 and {1}", true},
        {"{0:X4}", {1}, "{0:X4}", true},
        {"{zero}", {1}, "{zero}", true},
        {"open {0", {1}, "open {0", true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message from one case cannot make the next look like
        // a failure.
        std::string error;
        EXPECT_EQ(CompositeFormat(c.format, c.values, &error), c.expect) << c.format;
        EXPECT_EQ(!error.empty(), c.error) << c.format << ": " << error;
    }
}

class CountDownTest : public bv::test::EngineTest {
protected:
    // A quarter second a frame makes four frames one countdown second, and 0.25 has an exact
    // binary form, so the sums of frame times do not drift over a test.
    EngineOptions options() override {
        EngineOptions o;
        o.simulatedFrameSeconds = 0.25;
        return o;
    }
    // The label starts as "unset", which lets a test tell "nothing was written" from any real
    // output. The timer is added while the object is inactive so that its fields are set before it
    // is enabled. An empty format leaves the choice of text to the timer's default for that type.
    CountDownFormatTime* Make(Format type, int seconds, std::string format = {}) {
        GameObject* go = GameObject::CreateUI("Timer");
        m_Label = go->AddComponent<Text>();
        m_Label->setText("unset");
        go->SetActive(false);
        auto* c = go->AddComponent<CountDownFormatTime>();
        c->FormatType = type;
        c->TotalSeconds = seconds;
        c->Format = std::move(format);
        go->SetActive(true);
        return c;
    }
    std::string label() const { return m_Label->text(); }
    Text* m_Label = nullptr;
};

TEST_F(CountDownTest, ADayAnHourAMinuteAndASecondCountDownSecondBySecond) {
    // 90061 seconds is one of each unit, so a swapped or dropped unit would show in the text.
    CountDownFormatTime* c = Make(Format::Day_Hour_Min_Sec, 86400 + 3600 + 60 + 1);
    c->StartCountDown();
    engine().step();
    EXPECT_EQ(label(), "1Days 1:01:01");
    engine().runFor(1.0);
    EXPECT_EQ(label(), "1Days 1:01:00");
    // The first countdown is still running here; starting again must drop it and count from the
    // new total. One second later 86399 is left, which has no whole day, hence 23:59:59.
    c->TotalSeconds = 86400;
    c->StartCountDown();
    engine().step();
    EXPECT_EQ(label(), "1Days 0:00:00");
    engine().runFor(1.0);
    EXPECT_EQ(label(), "23:59:59") << "under a day the short format takes over";
}

// The texts run 2s, 1s, 0s, and the counter ends one below zero at -1, so TotalSeconds cannot be
// read as "0 left" after the end. A timer started at 0 has nothing to count and must leave the
// label alone.
TEST_F(CountDownTest, ItEndsAfterWritingZeroAndAZeroStartWritesNothing) {
    CountDownFormatTime* c = Make(Format::All_Sec, 2, "{0}s");
    c->StartCountDown();
    engine().runFor(5.0);
    EXPECT_EQ(label(), "0s");
    EXPECT_FALSE(c->isCounting());
    EXPECT_EQ(c->TotalSeconds, -1);
    m_Label->setText("unset");
    c->TotalSeconds = 0;
    c->StartCountDown();
    engine().runFor(2.0);
    EXPECT_EQ(label(), "unset");
}

TEST_F(CountDownTest, HoursMinutesSecondsHaveADefaultAndAnInactiveTimerDoesNotStart) {
    // 90062 seconds is 1 day, 1 hour, 1 minute and 2 seconds. This type has no day field, so the
    // day is dropped rather than shown as 25 hours.
    CountDownFormatTime* c = Make(Format::Hour_Min_Sec, 3600 * 25 + 62);
    c->StartCountDown();
    engine().step();
    EXPECT_EQ(label(), "1:01:02") << "hours within the day";
    c->StopCountDown();
    engine().runFor(2.0);
    EXPECT_EQ(label(), "1:01:02");
    // Starting on an inactive object must be refused, not remembered, so isCounting is read
    // straight after the call.
    c->gameObject()->SetActive(false);
    c->StartCountDown();
    EXPECT_FALSE(c->isCounting());
    EXPECT_EQ(CountDownFormatTime::CalcTime(90061).days, 1);
    EXPECT_EQ(CountDownFormatTime::CalcTime(90061).hours, 1);
    EXPECT_EQ(CountDownFormatTime::CalcTime(90061).minutes, 1);
    EXPECT_EQ(CountDownFormatTime::CalcTime(90061).seconds, 1);
}

class ControlsTest : public bv::test::EngineTest {};

TEST_F(ControlsTest, OnlyTheFirstActiveItemOfAPriorityGroupIsVisible) {
    GameObject* root = GameObject::CreateUI("Group");
    std::vector<PriorityVisibleItem*> items;
    for (const char* n : {"A", "B", "C"}) items.push_back(GameObject::CreateUI(n, root->transform())->AddComponent<PriorityVisibleItem>());
    items[0]->gameObject()->SetActive(false);
    // The group is inactive while its list is filled, so its first enabling sees the three items
    // in priority order.
    root->SetActive(false);
    auto* group = root->AddComponent<PriorityVisibleGroup>();
    for (const char* n : {"A", "B", "C"}) group->Items.emplace_back().setPath(n);
    root->SetActive(true);
    // Gives -1 for an item that has no canvas group, a value that equals neither 0 nor 1, so a
    // missing group fails the checks instead of crashing them.
    auto alpha = [&](int i) { return items[size_t(i)]->canvasGroup() ? items[size_t(i)]->canvasGroup()->alpha() : -1.0f; };
    EXPECT_EQ(alpha(1), 1.0f);
    EXPECT_EQ(alpha(2), 0.0f);
    // A has the highest priority, so turning it on hides B in favour of A. No frame is run between
    // the change and the checks: the group must react at once.
    items[0]->gameObject()->SetActive(true);
    EXPECT_EQ(alpha(0), 1.0f);
    EXPECT_EQ(alpha(1), 0.0f);
    EXPECT_EQ(alpha(2), 0.0f);
    items[0]->gameObject()->SetActive(false);
    EXPECT_EQ(alpha(1), 1.0f) << "B shows again once A goes";
}

// The first entry of MaxPoints is the centre, so axis i is found at vertexes()[i + 1]. A vertex
// lies at centre + percent * (end - centre): axis 0 at 0.5 goes from (10, 0) toward (10, 100) and
// stops at (10, 50), and axis 3 at 0 falls on the centre. Axis 1 was never set and sits at its
// full end point.
TEST_F(ControlsTest, RadarVerticesFollowThePercentagesAndBadAxesAreIgnored) {
    GameObject* go = GameObject::CreateUI("Radar");
    auto* radar = go->AddComponent<Radar>();
    const Vector2 ends[] = {{0, 100}, {95, 31}, {59, -81}, {-59, -81}, {-95, 31}};
    // The centre is off the origin so that scaling the end points without regard to it would give
    // wrong positions.
    GameObject::CreateUI("Centre", go->transform())->rectTransform()->setAnchoredPosition({10, 0});
    radar->MaxPoints.emplace_back().setPath("Centre");
    for (int i = 0; i < 5; ++i) {
        std::string n = "End" + std::to_string(i);
        GameObject::CreateUI(n, go->transform())->rectTransform()->setAnchoredPosition(ends[i] + Vector2{10, 0});
        radar->MaxPoints.emplace_back().setPath(n);
    }
    radar->SetPercent(0, 0.5f);
    radar->SetPercent(3, 0);
    engine().step();
    EXPECT_EQ(radar->vertexes()[0], Vector2(10, 0));
    EXPECT_EQ(radar->vertexes()[1], Vector2(10, 50));
    EXPECT_EQ(radar->vertexes()[2], Vector2(105, 31));
    EXPECT_EQ(radar->vertexes()[4], Vector2(10, 0));
    auto before = radar->vertexes();
    // There are five axes, so 7 and -1 are both out of range. They must neither write outside the
    // array nor mark the radar for a rebuild.
    radar->SetPercent(7, 0.5f);
    radar->SetPercent(-1, 0.5f);
    EXPECT_FALSE(radar->isDirty());
    engine().step();
    EXPECT_EQ(radar->vertexes(), before);
    radar->EnsureMesh();
    EXPECT_EQ(radar->mesh().currentVertCount(), 6);
    // One triangle for each axis, made of the next corner, the centre and the corner itself. The
    // last one wraps from corner 5 back to corner 1 and closes the pentagon.
    EXPECT_EQ(radar->mesh().indices(), (std::vector<uint32_t>{2, 0, 1, 3, 0, 2, 4, 0, 3, 5, 0, 4, 1, 0, 5}));
}

class GrayTest : public bv::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UIGray::_grayMaterial = std::make_shared<Material>("ui_gray", "UI/Gray");
    }
    // The grey material is static and shared by the class, so it is released before the engine
    // goes down and does not carry over to the next test.
    void TearDown() override {
        UIGray::_grayMaterial.reset();
        EngineTest::TearDown();
    }
};

TEST_F(GrayTest, GreyReachesDescendantsButNotSubtreesWithTheirOwnAndUngreyRestoresEachMaterial) {
    GameObject* root = GameObject::CreateUI("Root");
    // Built while inactive, so the nested UIGray is already there when the outer one is enabled
    // and gathers its graphics. The count of 2 is the root's own image and the child; the nested
    // image belongs to the inner UIGray.
    root->SetActive(false);
    auto* own = root->AddComponent<Image>();
    auto* child = GameObject::CreateUI("Child", root->transform())->AddComponent<Image>();
    auto glow = std::make_shared<Material>("glow", "UI/OuterGlow");
    // A material other than the default is what makes the last check mean something: putting back
    // null would pass for the root's image but fail here.
    child->setMaterial(glow);
    GameObject* nested = GameObject::CreateUI("Nested", root->transform());
    auto* nestedImage = nested->AddComponent<Image>();
    nested->AddComponent<UIGray>();
    auto* gray = root->AddComponent<UIGray>();
    root->SetActive(true);
    EXPECT_EQ(gray->graphicCount(), 2u);
    gray->setIsGray(true);
    EXPECT_EQ(own->material(), UIGray::_grayMaterial);
    EXPECT_EQ(child->material(), UIGray::_grayMaterial);
    EXPECT_EQ(nestedImage->material(), nullptr);
    gray->setIsGray(false);
    EXPECT_EQ(own->material(), nullptr);
    EXPECT_EQ(child->material(), glow) << "its own material back, not the default";
}

TEST_F(GrayTest, ADisabledButtonTurnsGreyOnTheNextFrameAndBackWhenEnabled) {
    GameObject* go = GameObject::CreateUI("Button");
    go->SetActive(false);
    auto* image = go->AddComponent<Image>();
    auto* button = go->AddComponent<Slider>();  // any selectable
    go->AddComponent<ButtonDisableGray>();
    go->SetActive(true);
    EXPECT_EQ(image->material(), nullptr);
    button->setInteractable(false);
    // The change of state is noticed during a frame, so a step is needed before the material is
    // looked at, both on the way to grey and back.
    engine().step();
    EXPECT_EQ(image->material(), UIGray::_grayMaterial);
    button->setInteractable(true);
    engine().step();
    EXPECT_EQ(image->material(), nullptr);
}

class ItemHookTest : public test::WidgetTest {
protected:
    // The callbacks belong to the classes and not to an item, so they would outlive the test. They
    // refer to script functions and are therefore dropped before the base fixture is torn down.
    void TearDown() override {
        DynamicScrollViewItem::RemoveOnUpdateItemCallback();
        PassportLevelItem::RemoveOnUpdateItemCallback();
        test::WidgetTest::TearDown();
    }
};

TEST_F(ItemHookTest, OneSharedCallbackServesEveryItemAndAReplacementReleasesTheOld) {
    auto* a = GameObject::CreateUI("A")->AddComponent<DynamicScrollViewItem>();
    auto* b = GameObject::CreateUI("B")->AddComponent<PassportLevelItem>();
    // With an owner table the function gets it as self before the item and index; with nil it gets
    // just the item and index. The list "seen" is a global because the later script chunks go on
    // appending to it.
    ASSERT_EQ(Run(R"lua(
        seen = {}
        local owner = { tag = "first" }
        DynamicScrollViewItem.SetOnUpdateItemCallback(owner, function(self, item, index)
            seen[#seen + 1] = self.tag .. ":" .. item.gameObject.name .. ":" .. index
        end)
        PassportLevelItem.SetOnUpdateItemCallback(nil, function(item, index)
            seen[#seen + 1] = "passport:" .. item.gameObject.name .. ":" .. index
        end)
    )lua"),
              "");
    a->onUpdateItem(3);
    b->onUpdateItem(4);
    // Replacing the callback must switch off the first one, so index 5 is recorded once, under
    // "second".
    ASSERT_EQ(Run(R"lua(
        DynamicScrollViewItem.SetOnUpdateItemCallback({ tag = "second" }, function(self, item, index)
            seen[#seen + 1] = self.tag .. ":" .. index
        end)
    )lua"),
              "");
    a->onUpdateItem(5);
    DynamicScrollViewItem::RemoveOnUpdateItemCallback();
    // With no callback set this must do nothing, and the missing 6 in the final text shows that it
    // did not reach the script.
    a->onUpdateItem(6);
    ASSERT_EQ(Run("out = table.concat(seen, ' ')"), "");
    EXPECT_EQ(Global("out"), "first:A:3 passport:B:4 second:5");
    EXPECT_NE(Run("DynamicScrollViewItem.SetOnUpdateItemCallback({}, 42)"), "") << "a number is no callback";
}

}  // namespace
}  // namespace bv::fw
