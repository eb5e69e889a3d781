// The sample game's widgets lobby from the game's own files (game/ResourcesDynamic and
// game/Lua/Common/WidgetsDemo.lua), packed into packages as bvpack would and brought up by the
// module's Show on a lobby canvas: every widget comes up, the 10,000-row list keeps its window of
// row objects while a drag injected into the event system scrolls it, and the pager settles.
#include <gtest/gtest.h>

#include "engine/content/PackageWriter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/widgets/ListView.h"
#include "tests/framework/widgets/WidgetFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

class SampleLobbyTest : public WidgetTest {
protected:
    static std::string GameFile(const std::string& rel) { return bv::test::ReadFile(bv::test::SourceDir() / "game" / rel); }
    void Pack(const std::string& package, const std::vector<std::pair<std::string, std::string>>& assets) {
        std::vector<PackageSource> sources;
        for (const auto& [dir, name] : assets) {
            std::string type = name.ends_with(".mat") ? "Material" : "ObjectTemplate";
            sources.push_back({name, type, GameFile("ResourcesDynamic/" + dir + "/" + name)});
        }
        auto bytes = BuildPackage(sources);
        bv::test::WriteFile(m_Dir / package, std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back(package);
    }
    void WriteContent() override {
        Pack("resourcesdynamic_artres_widgets.unity3d", {{"ArtRes/Widgets", "WidgetsLobby.prefab"}});
        Pack("resourcesdynamic_uires_swidgets.unity3d",
             {{"UIRes/SWidgets", "PageA.prefab"}, {"UIRes/SWidgets", "PageB.prefab"}, {"UIRes/SWidgets", "PageC.prefab"}});
        Pack("resourcesdynamic_uires_scommon.unity3d", {{"UIRes/SCommon", "FragmentContent.prefab"}});
        Pack("resourcesdynamic_artres_materials_ui.unity3d", {{"ArtRes/Materials/UI", "ui_gray.mat"}});
    }
    void SetUp() override {
        WidgetTest::SetUp();
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        for (const char* module : {"Game/Flow/Views", "Common/WidgetsDemo"}) {
            std::string text = GameFile(std::string("Lua/") + module + ".lua");
            ASSERT_EQ(Run(std::string("package.preload['") + module + "'] = assert(loadstring([==[" + text + "]==], '@" +
                          module + "'))"),
                      "");
        }
        // The glyph atlas the texts fill is a process-wide cache that outlives the test: counted
        // as there from the start.
        size_t alive = Object::LiveCount();
        GameObject* warm = GameObject::CreateUI("Warm");
        auto* label = warm->AddComponent<Text>();
        label->setText("warm");
        label->EnsureMesh();
        Object::DestroyImmediate(warm);
        m_LiveBefore += Object::LiveCount() - alive;
        GameObject* lobby = GameObject::CreateUI("Lobby");
        lobby->AddComponent<Canvas>();
        ASSERT_EQ(Run("lines = {} Demo = require('Common/WidgetsDemo')"
                      "function Log(fmt, ...) lines[#lines + 1] = string.format(fmt, ...) end"),
                  "");
    }
    std::string Lines() {
        EXPECT_EQ(Run("out = table.concat(lines, '|') lines = {}"), "");
        return Global("out");
    }
};

TEST_F(SampleLobbyTest, TheLobbyWidgetsComeUpAndTheBigListScrollsUnderADrag) {
    ASSERT_EQ(Run("Demo.Show(GameObject.Find('Lobby'), Log)"), "");
    engine().runFrames(20);
    ASSERT_EQ(Run("Demo.Update()"), "");
    std::string lines = Lines();
    for (const char* expect : {"widgets: rank list of 10000 rows, 10 row objects alive", "widgets: tab 0 shown",
                               "widgets: card table with 7 cards", "widgets: radar of 5 axes", "widgets: lobby widgets up",
                               "widgets: event page 0"})
        EXPECT_NE(lines.find(expect), std::string::npos) << expect << " in " << lines;

    auto* list = GameObject::Find("Lobby/WidgetsLobby/RankList")->GetComponent<ListView>();
    ASSERT_TRUE(list->GetCellObject(0));
    // The list sits at (-280, -280) from the centre of the 1080 x 1920 screen.
    EventSystem::current()->InjectDrag({260, 450}, {260, 850}, 8, 0);
    engine().runFrames(10);
    EXPECT_EQ(list->GetCellObject(0), nullptr) << "dragged up past the first rows";
    EXPECT_EQ(list->visiableCells().size() + list->unuseCells().size(), 10u);
    ASSERT_EQ(Run("Demo.ScrollList(5000)"), "");
    EXPECT_NE(Lines().find("10 row objects alive"), std::string::npos);
}

}  // namespace
}  // namespace bv::fw::test
