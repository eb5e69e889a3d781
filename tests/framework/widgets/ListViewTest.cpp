// The list view as a lobby uses it: the window of viewport + 3 rows while a 10,000-row list
// scrolls both ways, each row drawn once when it enters the window, reuse of the row that left,
// forced redraws, grid rows, empty lists, rows without scripts, lookups and sibling order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/widgets/ListView.h"
#include "tests/framework/widgets/WidgetFixture.h"

namespace bv::fw::test {
namespace {

class ListViewTest : public WidgetTest {
protected:
    // A 300 x 450 list whose "Cells" strip starts at its top; one row template (or `rowClass`)
    // with `items` grid items.
    ListView* MakeList(int items = 0, const std::string& rowClass = "Row", bool vertical = true) {
        // With grid items, four of 75 px fill the 300 px row. Grid mode and the item count are set
        // together, since the list needs the count to turn a data index into a row and an item.
        GameObject* go = GameObject::CreateUI("List");
        go->rectTransform()->setSizeDelta(vertical ? Vector2{300, 450} : Vector2{450, 300});
        ListView* list = go->AddComponent<ListView>();
        list->moduleName = "Test";
        list->viewName = "List";
        list->m_MediatorAlias = "lobby";
        list->m_Orientation = vertical ? ListViewOrientation::Vertical : ListViewOrientation::Horizontal;
        GameObject* cells = TopLeft("Cells", go->transform(), {0, 0});
        GameObject* row = TopLeft("Row", cells->transform(), {300, 100});
        ListCellView* cell = row->AddComponent<ListCellView>();
        cell->moduleName = "Test";
        cell->viewName = rowClass;
        for (int i = 0; i < items; ++i) {
            auto* item = TopLeft("Item" + std::to_string(i), row->transform(), {75, 100})->AddComponent<ListCellItemView>();
            item->moduleName = "Test";
            item->viewName = "Item";
        }
        if (items > 0) {
            list->m_GridItemMode = true;
            list->m_CellItemCount = items;
        }
        return list;
    }
    // Moves the strip and then reports the scroll as a scroll area would. The argument stays at
    // zero whatever the position, so the list has to work from the strip itself. A larger y means
    // further down: 250 puts the middle of row 2 at the top edge.
    static void ScrollTo(ListView* list, float y) {
        GameObject::Find("List/Cells")->rectTransform()->setAnchoredPosition({0, y});
        list->OnScrollChanged({0, 0});
    }
    static std::set<int> Visible(const ListView* list) {
        std::set<int> out;
        for (auto& h : list->visiableCells()) out.insert(h->index);
        return out;
    }
};

// 450 / 100 is cut to 4, and the 3 extra rows make 7. Six of them are made and the template serves
// as the seventh. The list's own InitView has to be the last call recorded, so its script can
// count on rows that are ready.
TEST_F(ListViewTest, InitPoolsViewportPlusThreeRowsAndInitialisesThemBeforeTheList) {
    ListView* list = MakeList();
    list->Init();
    EXPECT_EQ(list->unuseCells().size(), 7u) << "450 / 100 + 3";
    EXPECT_EQ(list->createdCellCount(), 6) << "the template is the first of them";
    std::string calls = Calls();
    EXPECT_EQ(calls.rfind("List.InitView(lobby)"), calls.size() - std::string("List.InitView(lobby)").size());
    EXPECT_NE(calls.find("Row.InitView"), std::string::npos);
    for (auto& h : list->unuseCells()) EXPECT_FALSE(h->gameObject()->activeSelf());
}

TEST_F(ListViewTest, SetDataSizeDrawsTheFirstWindowAndPlacesRowsDownTheStrip) {
    ListView* list = MakeList();
    list->m_CellSpacing = 10;
    list->m_StartPadding = 5;
    list->m_EndPadding = 7;
    list->Init();
    // Throws away the calls recorded by Init, so that what follows comes from SetDataSize.
    Calls();
    list->SetDataSize(10000);
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(list->visiableCells().size(), 7u);
    EXPECT_EQ(list->unuseCells().size(), 0u);
    for (auto& h : list->visiableCells()) {
        EXPECT_TRUE(h->gameObject()->activeSelf());
        // The pitch is 100 + 10 = 110, so row 3 sits at -330. The start padding does not appear in
        // the row offsets; it counts in the length of the strip.
        EXPECT_EQ(h->transform()->localPosition(), Vector3(0, -110.0f * float(h->index), 0)) << h->index;
    }
    // 5 + 1,100,000 - 10 + 7 = 1,100,002: the spacing after the last row is taken off again, since
    // it separates nothing.
    EXPECT_FLOAT_EQ(GameObject::Find("List/Cells")->rectTransform()->rect().height, 5 + 110 * 10000 - 10 + 7);
    EXPECT_FLOAT_EQ(list->gameObject()->rectTransform()->rect().height, 450) << "not in expand mode";
}

TEST_F(ListViewTest, ScrollingOneRowReusesTheRowThatLeftAndDrawsOnlyTheNewOne) {
    ListView* list = MakeList();
    list->Init();
    list->SetDataSize(100);
    Draws();
    // Remembered so that the test can tell the same object coming back as row 7 from a new or
    // different one.
    GameObject* first = list->GetCellObject(0);
    ASSERT_TRUE(first);
    ScrollTo(list, 250);  // row 2 at the top: window 1..7
    // The number after the @ is the handle of the row's script object, so this checks both that
    // one row was drawn and that it was the one that had just left.
    EXPECT_EQ(Draws(), "7@" + std::to_string(first->GetComponent<ListCellView>()->handle));
    EXPECT_EQ(list->GetCellObject(7), first);
    EXPECT_EQ(list->GetCellObject(0), nullptr) << "outside the window";
    ScrollTo(list, 260);  // same window: nothing drawn
    EXPECT_EQ(Draws(), "");
    // The window is unchanged, so without the forced update nothing would be drawn, as the scroll
    // to 260 has just shown.
    list->NotifyDataSetChanged();
    EXPECT_EQ(DrawnIndices(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "every row again, in window order";
    EXPECT_EQ(list->GetCellObject(7), first) << "a forced update moves nothing";
}

TEST_F(ListViewTest, TenThousandRowsScrollBothWaysWithSevenRowsEachDrawnOnceItEnters) {
    ListView* list = MakeList();
    list->Init();
    list->SetDataSize(10000);
    // The starting window has to be recorded, and its draws discarded, before the first step,
    // because each step compares against the one before it.
    std::set<int> before = Visible(list);
    Draws();
    const float end = 100.0f * 10000 - 450;
    // Checks one scroll position: rows drawn must be exactly those in the new window that were not
    // in the old one. The size comparison is needed as well, because a set would hide a row drawn
    // twice. An ASSERT that fails here leaves the lambda alone, so the loops carry on with the old
    // "before".
    auto step = [&](float y) {
        ScrollTo(list, y);
        ASSERT_LE(list->visiableCells().size() + list->unuseCells().size(), 7u);
        std::set<int> now = Visible(list);
        std::vector<int> drawn = DrawnIndices();
        std::set<int> entered;
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(entered, entered.end()));
        ASSERT_EQ(std::set<int>(drawn.begin(), drawn.end()), entered) << "at " << y;
        ASSERT_EQ(drawn.size(), entered.size()) << "a row drawn twice at " << y;
        int top = std::min(9999, int(y / 100));
        ASSERT_TRUE(now.count(top)) << "the row at the top edge is shown at " << y;
        before = now;
    };
    // A step of 73 is less than a row, so some steps bring in no row and others one. The 131 on
    // the way back is more than a row, so two can enter at once. Neither divides evenly into 100,
    // which varies the offset within the top row.
    for (float y = 0; y <= end; y += 73) step(y);
    for (float y = end; y >= 0; y -= 131) step(y);
    EXPECT_EQ(list->createdCellCount(), 6) << "no rows made while scrolling";
    // A jump from near the top to beyond the end replaces the whole window in one go, unlike the
    // small steps above.
    ScrollTo(list, end + 5000);  // past the end: the last window stays
    EXPECT_TRUE(Visible(list).count(9999));
}

TEST_F(ListViewTest, GridRowsDrawTheirShareOfEntriesAndCloseTheRest) {
    ListView* list = MakeList(4);
    list->Init();
    list->SetDataSize(10);
    // Ten entries at four to a row need three rows, the last holding just entries 8 and 9.
    // dataSize counts rows, realDataSize counts entries.
    EXPECT_EQ(list->dataSize(), 3);
    EXPECT_EQ(list->realDataSize(), 10);
    std::vector<int> drawn = DrawnIndices();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "items are drawn with data indices";
    GameObject* lastRow = nullptr;
    for (auto& h : list->visiableCells())
        if (h->index == 2) lastRow = h->gameObject();
    ASSERT_TRUE(lastRow);
    auto active = [&](int k) { return lastRow->transform()->Find("Item" + std::to_string(k))->gameObject()->activeSelf(); };
    EXPECT_TRUE(active(0));
    EXPECT_TRUE(active(1));
    EXPECT_FALSE(active(2));
    EXPECT_FALSE(active(3));
    // Lookups take entry indices in grid mode: 9 is row 9 / 4 = 2, item 9 % 4 = 1, and 4 is row 1,
    // item 0. Entry 12 would be in a fourth row, which does not exist.
    EXPECT_EQ(list->GetCellObject(9), lastRow->transform()->Find("Item1")->gameObject());
    EXPECT_EQ(list->GetCellObject(4)->name(), "Item0");
    EXPECT_EQ(list->GetCellObject(12), nullptr);
}

TEST_F(ListViewTest, AnEmptyListReleasesEveryRowAndDrawsNothing) {
    ListView* list = MakeList();
    list->Init();
    list->SetDataSize(5);
    Draws();
    list->SetDataSize(0);
    EXPECT_EQ(Draws(), "");
    EXPECT_TRUE(list->visiableCells().empty());
    // Five rows were in use and two were spare; they end up together in the pool. Index -1 marks a
    // row that shows nothing, so a later lookup of row 0 cannot match it by mistake.
    EXPECT_EQ(list->unuseCells().size(), 7u);
    for (auto& h : list->unuseCells()) EXPECT_EQ(h->index, -1);
}

TEST_F(ListViewTest, RowsWithoutAScriptObjectArePlacedButNeverDrawn) {
    // No script object comes from this class name, so there is nothing to draw with. The rows must
    // still be activated and placed, to keep the layout and lookups working.
    ListView* list = MakeList(0, "Broken");
    list->Init();
    list->SetDataSize(3);
    EXPECT_EQ(Draws(), "");
    ASSERT_EQ(list->visiableCells().size(), 3u);
    EXPECT_TRUE(list->GetCellObject(2)->activeSelf());
    EXPECT_EQ(list->GetCellObject(2)->transform()->localPosition(), Vector3(0, -200, 0));
}

TEST_F(ListViewTest, HorizontalListsRunAlongXAndExpandModeGrowsTheListItself) {
    ListView* list = MakeList(0, "Row", false);
    list->m_ExpandMode = true;
    list->Init();
    list->SetDataSize(20);
    // Rows are 100 px apart along x, so row 3 is at 300 and twenty of them take 2000 px. In expand
    // mode the list itself takes that width, while its height stays as it was.
    EXPECT_EQ(list->GetCellObject(3)->transform()->localPosition(), Vector3(300, 0, 0));
    EXPECT_FLOAT_EQ(list->gameObject()->rectTransform()->rect().width, 2000);
    EXPECT_FLOAT_EQ(list->gameObject()->rectTransform()->rect().height, 300);
    list->Close();
    EXPECT_FLOAT_EQ(list->gameObject()->rectTransform()->rect().width, 450) << "closing restores the size";
    EXPECT_FALSE(list->gameObject()->activeSelf());
}

TEST_F(ListViewTest, SiblingOrderMovesRowsShowingAnIndex) {
    ListView* list = MakeList();
    // Ten rows of data with a window of seven show 0 to 6, so 3 and 5 have objects to move and 50
    // has none. The moves are checked by the object's place among the children, since the data
    // index does not change.
    list->m_DefaultSiblingIndex = 0;
    list->Init();
    list->SetDataSize(10);
    list->SetLastSiblingIndex(3);
    Transform* cells = GameObject::Find("List/Cells")->transform();
    EXPECT_EQ(cells->GetChild(cells->childCount() - 1)->gameObject(), list->GetCellObject(3));
    list->SetSiblingIndex(5, 0);
    EXPECT_EQ(cells->GetChild(0)->gameObject(), list->GetCellObject(5));
    list->SetSiblingIndex(50, 0);  // not shown: ignored
    EXPECT_EQ(cells->GetChild(0)->gameObject(), list->GetCellObject(5));
}

TEST_F(ListViewTest, DestroyThenInitCollectsEveryRowIncludingTheMadeOnes) {
    ListView* list = MakeList();
    list->Init();
    list->SetDataSize(10);
    // Both lists are emptied and the rows' scripts are told, but the row objects stay under Cells.
    // The second Init has to take those up again; making a fresh set beside them would leave
    // doubles on screen.
    list->Destroy();
    EXPECT_TRUE(list->visiableCells().empty());
    EXPECT_TRUE(list->unuseCells().empty());
    EXPECT_NE(Calls().find("Row.DestroyView"), std::string::npos);
    list->Init();
    EXPECT_EQ(list->unuseCells().size(), 7u);
    EXPECT_EQ(list->createdCellCount(), 6) << "the rows under Cells were enough";
}

TEST_F(ListViewTest, ScriptsDriveTheListThroughItsExports) {
    MakeList();
    // The results go into globals because Global reads them back by name, as text; locals would be
    // gone when the chunk ends.
    ASSERT_EQ(Run(R"lua(
        local list = GameObject.Find("List"):GetComponent("ListView")
        list.m_CellSpacing = 0
        list:Init()
        list:SetDataSize(42)
        size, shown = list.dataSize, list.visibleCellCount
        row = list:GetCellObject(1).name
    )lua"),
              "");
    EXPECT_EQ(Global("size"), "42");
    EXPECT_EQ(Global("shown"), "7");
    EXPECT_EQ(Global("row"), "Row");
}

}  // namespace
}  // namespace bv::fw::test
