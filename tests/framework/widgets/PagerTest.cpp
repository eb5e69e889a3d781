// The fragment pager as a lobby uses it: five pages from real pools and packages, the snap rule
// for quick, slow, short and long swipes, half-speed rubber-banding past the ends, which pages are
// faded and told they are hidden, the pre-reopen call once per drag, removal, the drag arbiter
// between a page's inner scroll area and the pager, and the item-by-item strip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/PackageWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/widgets/ChangeDragEvent.h"
#include "framework/widgets/FragmentScroll.h"
#include "framework/widgets/ScrollDragOneByOne.h"
#include "tests/framework/widgets/WidgetFixture.h"

namespace bv::fw::test {
namespace {

PackageSource Prefab(const std::string& name, nlohmann::json components) {
    // In this JSON library a braced list of pairs that begin with a string becomes an object, and
    // other lists become arrays. Callers therefore wrap a component in one more pair of braces to
    // pass an array holding one object.
    nlohmann::json root = {{"name", name}, {"rect", {{"sizeDelta", {100, 100}}}}, {"components", components}};
    return {name + ".prefab", "ObjectTemplate", nlohmann::json{{"type", "ObjectTemplate"}, {"root", root}}.dump()};
}

class PagerTest : public WidgetTest {
protected:
    // The five pages go into one package and the container that wraps each of them into another,
    // so loading a page draws on both. Each file is added to m_Packages after it is written.
    void WriteContent() override {
        std::vector<PackageSource> pages;
        for (const char* n : {"PageA", "PageB", "PageC", "PageD", "PageE"})
            pages.push_back(Prefab(n, {{{"type", "Fragment"}, {"moduleName", "Test"}, {"viewName", n}}}));
        auto bytes = BuildPackage(pages);
        bv::test::WriteFile(m_Dir / "resourcesdynamic_uires_test.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_uires_test.unity3d");
        bytes = BuildPackage({Prefab("FragmentContent", {{{"type", "CanvasGroup"}}})});
        bv::test::WriteFile(m_Dir / "resourcesdynamic_uires_scommon.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_uires_scommon.unity3d");
    }
    void SetUp() override {
        WidgetTest::SetUp();
        // The pager takes its pages from pools, so the manager has to be there before a pager
        // starts loading.
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
    }
    // A 300 x 400 pager with `pages` pages, opened and settled on page 0.
    FragmentScroll* Pager(int pages = 5) {
        GameObject* go = GameObject::CreateUI("Pager");
        go->rectTransform()->setSizeDelta({300, 400});
        GameObject* strip = GameObject::CreateUI("Content", go->transform());
        // Anchored and pivoted at the left edge, the strip has x = 0 when page 0 is in view and x
        // = -300 * i for page i. The position checks below rest on this.
        strip->rectTransform()->setAnchorMin({0, 0.5f});
        strip->rectTransform()->setAnchorMax({0, 0.5f});
        strip->rectTransform()->setPivot({0, 0.5f});
        go->SetActive(false);
        auto* pager = go->AddComponent<FragmentScroll>();
        pager->moduleName = "Test";
        pager->viewName = "Pager";
        pager->content.setPath("Content");
        pager->smoothSpeed = 5;
        go->SetActive(true);
        const char* names[] = {"PageA", "PageB", "PageC", "PageD", "PageE"};
        for (int i = 0; i < pages; ++i) pager->RegisterData("Test", names[i]);
        pager->Init();
        // Pages arrive over several frames, so the helper waits up to 300 of them for the full
        // count. This is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(engine().runUntil([&] { return pager->pageCount() == pages; }, 300));
        pager->Open();
        engine().runFrames(3);
        // Jumps without an animation, so tests begin at rest on page 0. The frames after it let
        // the move finish before the recorded calls are discarded.
        pager->MoveToIndex(0, true);
        engine().runFrames(2);
        Calls();
        return pager;
    }
    // A drag from x0 to x1 over `frames` frames (one drag event a frame), then released.
    void Swipe(FragmentScroll* pager, float x0, float x1, int frames) {
        // One frame passes before each drag event and one more before the release, so the swipe
        // has a real duration for the pager to judge. With 250 to 190 over 3 frames the pointer
        // goes 230, 210, 190 and is let go after four frames, about 0.13 s.
        PointerEventData e;
        e.position = {x0, 200};
        pager->OnBeginDrag(e);
        for (int i = 1; i <= frames; ++i) {
            engine().step();
            e.position = {x0 + (x1 - x0) * float(i) / float(frames), 200};
            pager->OnDrag(e);
        }
        engine().step();
        pager->OnEndDrag(e);
    }
    // A failed ASSERT returns from this helper alone; the calling test carries on and may report
    // further failures.
    void Settle(FragmentScroll* pager) { ASSERT_TRUE(engine().runUntil([&] { return !pager->isMoving(); }, 300)); }
    static float StripX(FragmentScroll* pager) { return pager->strip()->anchoredPosition().x; }
};

TEST_F(PagerTest, PagesArriveInitialisedWithTheViewportAndSideBySide) {
    FragmentScroll* pager = Pager();
    EXPECT_EQ(pager->pageCount(), 5);
    for (int i = 0; i < 5; ++i) {
        RectTransform* c = pager->page(i)->contextContainer.get();
        ASSERT_TRUE(c);
        // Each page sits in its own container, one viewport width from the next, so page 4 is at
        // 1200 and the strip is 5 * 300 = 1500 wide.
        EXPECT_EQ(c->anchoredPosition(), Vector2(300.0f * float(i), 0));
        EXPECT_EQ(c->gameObject()->name(), "FragmentContent");
    }
    EXPECT_FLOAT_EQ(pager->strip()->rect().width, 1500);
    EXPECT_EQ(pager->page(0)->gameObject()->name(), "PageA");
    EXPECT_EQ(pager->curIndex, 0);
    EXPECT_EQ(pager->page(0)->alpha(), 1.0f);
    EXPECT_EQ(pager->page(1)->alpha(), 0.0f) << "only the current page once settled";
}

TEST_F(PagerTest, TheSnapFollowsTheSwipesSpeedAndLength) {
    struct Case {
        const char* what;
        float distance;
        int frames;  // a frame is 1/30 s
        int expectPage;
    };
    // Distance by itself does not decide: 60 px in 3 frames turns the page, while 300 px, a full
    // page width, in 12 frames does not. Even 450 px moves a single page. The last case pulls
    // toward a page before the first, which does not exist.
    const Case cases[] = {
        {"a quick flick of 60 px moves one page", -60, 3, 1},
        {"a quick flick of 40 px stays", -40, 3, 0},
        {"a slow drag of 300 px snaps back", -300, 12, 0},
        {"a slow drag of 450 px moves one page", -450, 12, 1},
        {"a quick flick right on the first page stays", 60, 3, 0},
    };
    for (const Case& c : cases) {
        FragmentScroll* pager = Pager();
        Swipe(pager, 250, 250 + c.distance, c.frames);
        Settle(pager);
        EXPECT_EQ(pager->curIndex, c.expectPage) << c.what;
        EXPECT_FLOAT_EQ(StripX(pager), -300.0f * float(c.expectPage)) << c.what;
        // Each case gets a new pager, so the old one is removed at once, and the frame that
        // follows lets the engine finish with it before the next is built.
        Object::DestroyImmediate(pager->gameObject());
        engine().step();
    }
}

TEST_F(PagerTest, DraggingPastTheFirstPageMovesTheStripHalfTheDistance) {
    FragmentScroll* pager = Pager();
    PointerEventData e;
    e.position = {100, 200};
    pager->OnBeginDrag(e);
    engine().step();
    e.position = {180, 200};
    pager->OnDrag(e);
    // The pointer moved 80 px to the right of its start, and the strip follows by half of that.
    EXPECT_FLOAT_EQ(StripX(pager), 40);
    pager->MoveToIndex(4, true);
    engine().runFrames(2);
    // The event still holds x = 180 from the first drag, so this one starts there and its move to
    // 100 is 80 px to the left. Half of it is added beyond page 4's place at -1200.
    pager->OnBeginDrag(e);
    e.position = {100, 200};
    pager->OnDrag(e);
    EXPECT_FLOAT_EQ(StripX(pager), -1200 - 40) << "and past the last one";
}

TEST_F(PagerTest, SettlingTwoPagesOnFadesAndHidesTheFarPagesAndTellsThePager) {
    FragmentScroll* pager = Pager();
    pager->MoveToIndex(2, false);
    // Page 4 is hidden at the start of the move, not when it settles. Page 1 lies next to both
    // ends of the move, and page 3 is a neighbour of the target, so these stay visible on the way.
    EXPECT_EQ(Calls(), "PageE.HiddenView") << "more than one away from both 0 and 2";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pager->page(i)->alpha(), 1.0f) << "during the move, page " << i;
    EXPECT_EQ(pager->page(4)->alpha(), 0.0f);
    Settle(pager);
    // Once at rest, the pages next to the current one are faded too, leaving page 2 alone at full
    // alpha.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pager->page(i)->alpha(), i == 2 ? 1.0f : 0.0f) << "settled, page " << i;
    std::string calls = Calls();
    EXPECT_NE(calls.find("PageC.ReopenView"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Pager.SendMoveToIndex(2)"), std::string::npos) << calls;
}

TEST_F(PagerTest, ASwipeAnnouncesItsTargetOnceEvenWhenItTurnsBack) {
    FragmentScroll* pager = Pager();
    // Starting on page 2 leaves a neighbour on either side, so that turning back could announce a
    // different page.
    pager->MoveToIndex(2, true);
    engine().runFrames(2);
    Calls();
    PointerEventData e;
    e.position = {200, 200};
    pager->OnBeginDrag(e);
    // The pointer first goes left of its start at 200, which aims at page 3, then crosses to the
    // right, which would aim at page 1. PageB must not be announced as well in the same drag.
    for (float x : {180.f, 140.f, 120.f, 200.f, 260.f, 300.f}) {
        engine().step();
        e.position = {x, 200};
        pager->OnDrag(e);
    }
    EXPECT_EQ(Calls(), "PageD.PreReopenView") << "the first target only";
}

TEST_F(PagerTest, RemovingAPageGivesItsObjectsBackAndRenumbersTheRest) {
    FragmentScroll* pager = Pager();
    // The pointer stays usable after the removal because the page's object goes back to its pool
    // and is not destroyed.
    GameObject* b = pager->page(1)->gameObject();
    pager->RemoveFragmentAt(1);
    // There is no page 9, so this must change nothing; the counts of 4 below come from the one
    // real removal.
    pager->RemoveFragmentAt(9);
    EXPECT_EQ(pager->pageCount(), 4);
    EXPECT_EQ(pager->registrationCount(), 4);
    EXPECT_EQ(pager->fragmentDic.count("Test/PageB"), 0u);
    EXPECT_EQ(pager->page(1)->gameObject()->name(), "PageC");
    EXPECT_NE(b->transform()->parent()->gameObject()->name(), "FragmentContent") << "back in its pool";
    EXPECT_NE(Calls().find("PageB.DestroyView"), std::string::npos);
    pager->Destroy();
    EXPECT_EQ(pager->pageCount(), 0);
}

TEST_F(PagerTest, AnInnerScrollAreaTakesVerticalDragsAndThePagerHorizontalOnes) {
    FragmentScroll* pager = Pager();
    GameObject* page = pager->page(0)->gameObject();
    GameObject* area = GameObject::CreateUI("List", page->transform());
    auto* inner = area->AddComponent<ScrollRect>();
    auto* arbiter = area->AddComponent<ChangeDragEvent>();
    PointerEventData e;
    e.position = {200, 200};
    arbiter->OnBeginDrag(e);
    // A move of (0, 40) is vertical, so the inner area keeps the drag. The pager is disabled for
    // its length and must be enabled again when it ends, or later swipes would be lost.
    e.position = {200, 240};
    arbiter->OnDrag(e);
    EXPECT_EQ(arbiter->chooseItem, ChangeDragEvent::Choose::SELF);
    EXPECT_FALSE(pager->enabled()) << "the pager sits this drag out";
    arbiter->OnEndDrag(e);
    EXPECT_TRUE(pager->enabled());
    EXPECT_EQ(arbiter->chooseItem, ChangeDragEvent::Choose::NONE);

    e.position = {200, 200};
    arbiter->OnBeginDrag(e);
    // A move of (-50, 10) is mostly horizontal, so the pager gets the drag and the inner area is
    // the one disabled.
    e.position = {150, 210};
    arbiter->OnDrag(e);
    EXPECT_EQ(arbiter->chooseItem, ChangeDragEvent::Choose::FATHER);
    EXPECT_FALSE(inner->enabled());
    EXPECT_FLOAT_EQ(StripX(pager), 0) << "the pager's drag starts where the pointer was when it took over";
    e.position = {100, 210};
    arbiter->OnDrag(e);
    // The pager's drag began at 150, so 100 makes 50 px. Counting from the first touch at 200
    // would give -100 and a visible jump at the handover.
    EXPECT_FLOAT_EQ(StripX(pager), -50);
    arbiter->OnEndDrag(e);
    EXPECT_TRUE(inner->enabled());
}

TEST_F(PagerTest, TheItemStripSnapsOneItemAtATimeAndFadesTheFarOnes) {
    GameObject* go = GameObject::CreateUI("Strip");
    for (int i = 0; i < 5; ++i) GameObject::CreateUI("Item" + std::to_string(i), go->transform());
    go->SetActive(false);
    auto* strip = go->AddComponent<ScrollDragOneByOne>();
    strip->contentRect.setPath("");
    go->SetActive(true);
    strip->Init(5, 80, 10, 10);
    // Five items of 80 px plus the two margins of 10 make 420. Item 3 is then at 10 + 3 * 80 =
    // 250.
    EXPECT_FLOAT_EQ(go->rectTransform()->rect().width, 420);
    EXPECT_EQ(go->transform()->GetChild(3)->gameObject()->rectTransform()->anchoredPosition().x, 250);
    strip->MoveToIndex(0, true);
    engine().runFrames(2);
    PointerEventData e;
    e.position = {200, 0};
    strip->OnBeginDrag(e);
    engine().step();
    e.position = {130, 0};
    strip->OnDrag(e);
    engine().step();
    strip->OnEndDrag(e);
    ASSERT_TRUE(engine().runUntil([&] { return !strip->isMoving(); }, 300));
    EXPECT_EQ(strip->curIndex, 1);
    // The 70 px drag falls short of an item, and the snap completes it to a full 80.
    EXPECT_FLOAT_EQ(go->rectTransform()->anchoredPosition().x, -80);
    // The items were created without a canvas group, so reading one here relies on the strip
    // having added it. With item 1 current, its neighbours 0 and 2 stay visible and item 3 is
    // faded.
    auto alpha = [&](int k) { return go->transform()->GetChild(k)->gameObject()->GetComponent<CanvasGroup>()->alpha(); };
    EXPECT_EQ(alpha(0), 1.0f);
    EXPECT_EQ(alpha(2), 1.0f);
    EXPECT_EQ(alpha(3), 0.0f);
}

// Scripts hand the pager drags that landed elsewhere: a touch strip's LuaEvent drag bindings
// forward their event data, and a made-up gesture built from PointerEventData.New works the same.
TEST_F(PagerTest, ScriptsForwardDragsToThePager) {
    // The pager is not placed under the canvas, so pointer events on the strip reach it just
    // through the script's three bindings. The strip has an image so that there is a graphic for
    // the pointer to hit.
    FragmentScroll* pager = Pager();
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* strip = GameObject::CreateUI("Strip", canvas->transform());
    strip->rectTransform()->setSizeDelta({1080, 300});
    strip->AddComponent<Image>();
    ASSERT_EQ(Run("local pager = GameObject.Find('Pager'):GetComponent('FragmentScroll')\n"
                  "local e = LuaEvent.GetEvent(GameObject.Find('Canvas/Strip'))\n"
                  "local fwd = { pager = pager }\n"
                  "e:BindBeginDrag(fwd, function(self, obj, d) self.pager:OnBeginDrag(d) end)\n"
                  "e:BindDrag(fwd, function(self, obj, d) self.pager:OnDrag(d) end)\n"
                  "e:BindEndDrag(fwd, function(self, obj, d) self.pager:OnEndDrag(d) end)"),
              "");
    EventSystem* es = EventSystem::current();
    es->InjectPointerDown({600, 960});
    // The pointer moves 560, 520, 480, one step a frame, so the pager sees the same kind of quick
    // flick as one made directly on it.
    for (int i = 1; i <= 3; ++i) {
        engine().step();
        es->InjectPointerMove({600.0f - 40.0f * float(i), 960});
    }
    engine().step();
    es->InjectPointerUp({480, 960});
    Settle(pager);
    EXPECT_EQ(pager->curIndex, 1) << "a quick 120 px flick on the strip turned the page";

    // A slow made-up drag of 450 px to the right, one step a frame, goes back a page.
    ASSERT_EQ(Run("pager = GameObject.Find('Pager'):GetComponent('FragmentScroll')\n"
                  "gesture = PointerEventData.New()\n"
                  "gesture.position = Vector2.New(100, 200)\n"
                  "pager:OnBeginDrag(gesture)"),
              "");
    // Each frame adds 450 / 12 = 37.5 px, ending at 550. The distance is that of the slow 450 px
    // drag which moves one page, here to the right, so the pager returns from page 1 to 0.
    for (int i = 1; i <= 12; ++i) {
        engine().step();
        ASSERT_EQ(Run("gesture.position = Vector2.New(100 + 450 * " + std::to_string(i) + " / 12, 200)\n"
                      "pager:OnDrag(gesture)"),
                  "");
    }
    engine().step();
    ASSERT_EQ(Run("pager:OnEndDrag(gesture)"), "");
    Settle(pager);
    EXPECT_EQ(pager->curIndex, 0);
    EXPECT_FLOAT_EQ(StripX(pager), 0);
    // A wrong or absent argument has to come back as a script error, which Run returns as a
    // non-empty text, and not reach the pager as an event.
    EXPECT_NE(Run("pager:OnDrag(5)"), "") << "not pointer data";
    EXPECT_NE(Run("pager:OnBeginDrag()"), "");
}

}  // namespace
}  // namespace bv::fw::test
