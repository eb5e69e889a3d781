// The sample game's controls module, as the game's stages call it: the panel from its package, a
// name field that reports the name once editing ends, and a lobby list filled and scrolled.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/PackageWriter.h"
#include "engine/render/TextGenerator.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponentTypes.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Fonts load once per process: one is loaded before the fixture counts the live objects, and no
// frame is drawn (text meshes would make the process-wide glyph atlas), so the check for objects
// left alive sees only what the test made.
class ControlsDemoTest : public ScriptingTest {
protected:
    void SetUp() override {
        TextGenerator().PreferredWidth("Ag", TextSettings{});
        ScriptingTest::SetUp();
    }
};

TEST_F(ControlsDemoTest, NameFieldAndRoomListFromTheGamesPrefabs) {
    RegisterUiComponents(ComponentRegistry::Default());
    auto dir = bv::test::SourceDir() / "game" / "ResourcesDynamic" / "ArtRes" / "Controls";
    std::vector<PackageSource> prefabs;
    for (const char* name : {"ControlsDemo.prefab", "Room.prefab"})
        prefabs.push_back({name, "ObjectTemplate", bv::test::ReadFile(dir / name)});
    auto bytes = BuildPackage(prefabs);
    bv::test::WriteFile(m_Dir / "resourcesdynamic_artres_controls.unity3d", std::string(bytes.begin(), bytes.end()));
    m_Packages.push_back("resourcesdynamic_artres_controls.unity3d");
    WriteTestScriptsPackage(
        {{"ControlsDemo.lua.bytes", bv::test::ReadFile(bv::test::SourceDir() / "game/Lua/Common/ControlsDemo.lua")}});
    ASSERT_TRUE(StartLua());
    ASSERT_EQ(Run(R"(
        lines = {}
        local function log(fmt, ...) lines[#lines + 1] = string.format(fmt, ...) end
        local demo = require "ControlsDemo"
        assert(demo.Start(App.ResourceManager, log))
        demo.SetupNameField("ann lee")
        demo.FillRooms(App.ResourceManager, 12)
        function Lines() return table.concat(lines, "|") end
    )"), "");
    GameObject* name = GameObject::Find("ControlsDemo/Column/Name");
    ASSERT_TRUE(name);
    auto* field = name->GetComponent<InputField>();
    field->ActivateInputField();
    field->Insert("zoe");
    field->PressReturn();
    auto* scroll = GameObject::Find("ControlsDemo/Column/Rooms")->GetComponent<ScrollRect>();
    scroll->Step(1.0f / 60);  // the frame's scroll step: the script hears where the list is
    EXPECT_EQ(scroll->content()->childCount(), 12);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3);
    ASSERT_EQ(Run("out = Lines()"), "");
    EXPECT_EQ(Global("out"),
              "controls: name field ready with 'Ann Lee'|controls: 12 rooms, list scrolled to 0.00|"
              "controls: player name 'Zoe'|controls: room list moved to 0.00");
    Object::DestroyImmediate(GameObject::Find("ControlsDemo"));
}

}  // namespace
}  // namespace bv::fw::test
