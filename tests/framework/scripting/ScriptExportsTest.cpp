// Script-facing behaviour, written as the scripts in scripts/ and run in the game VM from the
// root script package. A failed assert fails the test with its traceback.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/ui/UiComponentTypes.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Runs script files from the root package against a set of small resource packages. A script
// checks itself with asserts; the C++ side then checks what it left in globals, in the log and in
// the static settings.
class ScriptExportsTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // Label.prefab uses the LocalizationText and UIFont component types, so they are
        // registered before anything can load it.
        RegisterFrameworkUiComponents(ComponentRegistry::Default());
        WriteTestScriptsPackage();
        WriteConfigPackage();
        // Must come before StartLua, like the other packages: the manifest is written there, and a
        // package added later would not be listed.
        WriteScriptPackage("resourcesdynamic_more.unity3d", {{"more.txt", "preloaded"}});
        ASSERT_TRUE(StartLua());
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
    }
    void WriteConfigPackage() {
        auto bytes = BuildPackage({{"hello.txt", "TextAsset", "hello from a package"},
                                   {"gray.mat", "Material", R"({"shader": "UI/Gray"})"},
                                   {"Thing.prefab", "ObjectTemplate", R"({"type": "ObjectTemplate", "root": {"name": "Thing"}})"},
                                   {"Label.prefab", "ObjectTemplate", R"({"type": "ObjectTemplate", "root": {"name": "Label",
                                        "components": [{"type": "LocalizationText", "KeyString": "Title", "CustomFont": "F"}],
                                        "children": [{"name": "F", "components": [{"type": "UIFont", "DefaultFont": "Sans"}]}]}})"}});
        bv::test::WriteFile(m_Dir / "resourcesdynamic_config.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_config.unity3d");
    }
    std::string RunScript(const std::string& file) {
        std::string error;
        // The result is judged by the error text alone, which stays empty when the file ran
        // through.
        lua().lua()->doFile(file, &error);
        return error;
    }
};

TEST_F(ScriptExportsTest, EveryOpenedLibraryWorksFromAScript) { EXPECT_EQ(RunScript("Libraries.lua"), ""); }

TEST_F(ScriptExportsTest, FrameworkClassesAsScriptsSeeThem) {
    EXPECT_EQ(RunScript("Exports.lua"), "");
    EXPECT_EQ(Global("exportsDone"), "true");
    // Only LogError writes, with the time of day in front.
    auto errors = log().messages(LogType::Error);
    // ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(": from the exports script"), std::string::npos) << errors.back();
    // The message text starts at index 12, so the time in front of it is exactly twelve characters
    // long.
    EXPECT_EQ(errors.back().find(": from the exports script"), 12u);
    EXPECT_FALSE(log().contains("not shown"));
    EXPECT_TRUE(AppConst::BundleMode);
    EXPECT_EQ(AppConst::AuthType, AppConst::AuthTypeEnum::Global);
}

TEST_F(ScriptExportsTest, ResourceOperationsCallBackIntoTheScript) {
    ASSERT_EQ(RunScript("Resources.lua"), "");
    engine().runFrames(3);
    // Global returns a single value as text, so the list is joined into one string first.
    EXPECT_EQ(Run("p = table.concat(progress, ';')"), "");
    EXPECT_EQ(Global("p"), "1/1 resourcesdynamic_more.unity3d");
    EXPECT_TRUE(App::resourceManager()->IsBackgroundDownloadFinish());
    engine().runFrames(10);
    EXPECT_EQ(Run("l = table.concat(loaded, ';') i = table.concat(instances, ';')"), "");
    // The order of the callbacks is part of the check. "missing:nil" shows that a request for an
    // absent asset still calls back, with nil.
    EXPECT_EQ(Global("l"), "owner:gray.mat;missing:nil;prefab:Thing");
    EXPECT_EQ(Global("i"), "owner:thing;task:thing;waited;unregistered ends");
}

}  // namespace
}  // namespace bv::fw::test
