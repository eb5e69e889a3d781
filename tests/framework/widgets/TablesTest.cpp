// Tab groups and the card table as panels build them from named children: the selected tab's
// look and page, the callbacks in order, repeated clicks, names that are not indices; rows of
// four cells grown and shrunk with the card count, every cell drawn with its card or -1, and
// an empty table that hides.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "framework/widgets/PVPTableView.h"
#include "framework/widgets/TabGroupView.h"
#include "tests/framework/widgets/WidgetFixture.h"

namespace bv::fw::test {
namespace {

// The tests drive a TabGroupView through Init, simulated button clicks and Open, then compare the
// script calls recorded by the fixture as one space-joined string, so both the order and the
// number of calls are checked.
class TablesTest : public WidgetTest {
protected:
    // Builds the Tabs/Group tree that the view finds by child name and returns the view without
    // initialising it, so a test can bind a callback or add expectations before calling Init.
    TabGroupView* Tabs(int initIndex, std::vector<std::string> extraTabs = {}) {
        GameObject* go = GameObject::CreateUI("TabGroup");
        GameObject* tabs = GameObject::CreateUI("Tabs", go->transform());
        GameObject* group = GameObject::CreateUI("Group", go->transform());
        std::vector<std::string> names = {"Tab0", "Tab1", "Tab2"};
        names.insert(names.end(), extraTabs.begin(), extraTabs.end());
        for (const std::string& n : names) {
            GameObject* tab = GameObject::CreateUI(n, tabs->transform());
            tab->AddComponent<Button>();
            GameObject::CreateUI("Active", tab->transform());
            GameObject::CreateUI("InActive", tab->transform());
        }
        // There are three pages whatever extraTabs holds; an extra tab has no page of its own.
        for (int i = 0; i < 3; ++i) GameObject::CreateUI("Content" + std::to_string(i), group->transform());
        auto* view = go->AddComponent<TabGroupView>();
        view->moduleName = "Test";
        view->viewName = "Tabs";
        view->m_InitIndex = initIndex;
        return view;
    }
    // Reads the object's own active flag, not its parents'. The path is relative to TabGroup and
    // must exist, because the result of Find is dereferenced unchecked.
    static bool Shown(const std::string& path) {
        return GameObject::Find("TabGroup")->transform()->Find(path)->gameObject()->activeSelf();
    }
};

TEST_F(TablesTest, InitSelectsTheInitialTabAndAnnouncesItOnce) {
    TabGroupView* view = Tabs(1);
    ASSERT_EQ(Run("picked = {} function OnPick(self, i) picked[#picked + 1] = i end"), "");
    // Bound before Init, so that the selection Init makes is heard too; picked must then hold
    // exactly one entry.
    ASSERT_EQ(Run("GameObject.Find('TabGroup'):GetComponent('TabGroupView'):BindTabChanged({}, OnPick)"), "");
    view->Init();
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        EXPECT_EQ(Shown("Tabs/Tab" + n + "/Active"), i == 1) << i;
        EXPECT_EQ(Shown("Tabs/Tab" + n + "/InActive"), i != 1) << i;
        EXPECT_EQ(Shown("Group/Content" + n), i == 1) << i;
    }
    // The recorder leaves out InitView's first argument and prints the second and third when the
    // second is a number, hence (1,nil).
    EXPECT_EQ(Calls(), "Tabs.InitView(1,nil) Tabs.OnTabChanged(1)") << "InitView(object, handle), then the selection";
    ASSERT_EQ(Run("p = table.concat(picked, ' ')"), "");
    EXPECT_EQ(Global("p"), "1");
}

TEST_F(TablesTest, ClickingTheSelectedTabAgainDoesNothing) {
    TabGroupView* view = Tabs(0);
    view->Init();
    // Empties the recorder, so the comparisons below see only what the clicks cause and not the
    // calls made by Init.
    Calls();
    GameObject::Find("TabGroup/Tabs/Tab0")->GetComponent<Button>()->onClick().Invoke();
    EXPECT_EQ(Calls(), "");
    GameObject::Find("TabGroup/Tabs/Tab2")->GetComponent<Button>()->onClick().Invoke();
    EXPECT_EQ(Calls(), "Tabs.OnTabChanged(2)");
    EXPECT_EQ(view->selected(), 2);
    // A direct call takes the same rule as a click on the button: tab 2 is already selected, so
    // nothing is announced.
    view->OnTabClick(2);
    EXPECT_EQ(Calls(), "");
    view->Open();
    EXPECT_EQ(Calls(), "Tabs.OpenView Tabs.OnTabChanged(2)") << "opening announces the selection again";
}

TEST_F(TablesTest, ATabNameThatIsNotAnIndexIsReportedAndLeftOut) {
    // One name has no digits and the other has a digit that is not at the end. With both left out,
    // five children give three tabs, and the initial index -1 leaves none selected.
    TabGroupView* view = Tabs(-1, {"TabX", "Tab3b"});
    view->Init();
    EXPECT_EQ(view->tabs().size(), 3u);
    EXPECT_TRUE(log().contains("'TabX' does not end in a decimal index"));
    EXPECT_TRUE(log().contains("'Tab3b' does not end in a decimal index"));
    EXPECT_EQ(view->selected(), -1);
}

class CardTableTest : public WidgetTest {
protected:
    // A table with one row of four cells and (for CanUse) a header.
    PVPTableView* Table(TableDataType type) {
        GameObject* go = GameObject::CreateUI("Table");
        GameObject::CreateUI("Header", go->transform());
        GameObject* row = GameObject::CreateUI("Row", go->transform());
        row->AddComponent<PVPTableCellList>()->viewName = "CellList";
        for (int i = 0; i < 4; ++i)
            GameObject::CreateUI("Cell" + std::to_string(i), row->transform())->AddComponent<PVPTableCell>()->viewName = "Cell";
        // Inactive while it is configured, so activation below finds the paths, sizes and data
        // type already set.
        go->SetActive(false);
        auto* table = go->AddComponent<PVPTableView>();
        table->moduleName = "Test";
        table->viewName = "Table";
        table->dataType = type;
        table->dynamicCellList.setPath("Row");
        table->canUseItem.setPath("Header");
        // One row takes 100 plus 10 of spacing, so rows lie 110 apart; the expected heights and
        // positions in the tests build on that figure.
        table->cellListSize = 100;
        table->m_CellSpacing = 10;
        table->m_StartPadding = 20;
        table->m_EndPadding = 30;
        go->SetActive(true);
        engine().runFrames(2);
        return table;
    }
    // The card index of each DrawCell, in order.
    std::string Cards() {
        // Reading the draws also empties the recorder, so a second call returns only what was
        // drawn in between.
        std::string out;
        for (int i : DrawnIndices()) out += (out.empty() ? "" : " ") + std::to_string(i);
        return out;
    }
};

TEST_F(CardTableTest, NineCardsMakeThreeRowsAndFiveKeepTwoWithTheRestDrawnEmpty) {
    PVPTableView* table = Table(TableDataType::CantUse);
    EXPECT_NE(Calls().find("Table.InitView(1"), std::string::npos) << "the data type reaches the script";
    table->SetData(9);
    engine().runFrames(2);
    // Four cells to a row: 9 cards fill two rows and start a third.
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->rows().size(), 3u);
    EXPECT_FLOAT_EQ(table->gameObject()->rectTransform()->rect().height, 20 + 110 * 3 + 30 + 150);
    // Rows run downwards, so the third lies two steps of 110 below the first.
    EXPECT_EQ(table->rows()[2]->transform()->localPosition().y, table->rows()[0]->transform()->localPosition().y - 220);
    table->ResetData(5);
    EXPECT_EQ(table->rows().size(), 2u);
    // Two rows hold eight cells; five get cards 0 to 4 and the three left over are drawn with -1.
    EXPECT_EQ(Cards(), "0 1 2 3 4 -1 -1 -1");
    EXPECT_FLOAT_EQ(table->gameObject()->rectTransform()->rect().height, 20 + 110 * 2 + 30 + 130);
    table->ResetData(10);
    EXPECT_EQ(table->rows().size(), 3u);
    // Growing again draws all 12 cells of three rows, the last two of them empty.
    EXPECT_EQ(Cards(), "0 1 2 3 4 5 6 7 8 9 -1 -1");
}

TEST_F(CardTableTest, AnEmptyCantUseTableHidesAndAnEmptyCanUseTableKeepsItsHeader) {
    PVPTableView* cant = Table(TableDataType::CantUse);
    cant->SetData(0);
    EXPECT_FALSE(cant->gameObject()->activeSelf());
    // Removed at once, so that only one object named Table exists when the next one is built.
    Object::DestroyImmediate(cant->gameObject());
    PVPTableView* can = Table(TableDataType::CanUse);
    can->SetData(0);
    EXPECT_TRUE(can->gameObject()->activeSelf());
    EXPECT_TRUE(can->transform()->Find("Header")->gameObject()->activeSelf());
    // With no cards the template row is hidden while the header above it stays.
    EXPECT_FALSE(can->transform()->Find("Row")->gameObject()->activeSelf());
    can->SetData(6);
    EXPECT_EQ(can->transform()->GetChild(0)->gameObject()->name(), "Header") << "the header leads a CanUse table";
    can->CloseTable();
    EXPECT_NE(Calls().find("Table.DestroyView"), std::string::npos);
}

}  // namespace
}  // namespace bv::fw::test
