/*
 * Checks how Util derives directories and URLs from the running Engine's options, how it names
 * asset packages, and how its file helpers read, append and refuse paths. Util's functions are
 * static and take their settings from the live Engine, so the tests build one with the wanted
 * options before calling them. The update path is also cached across engines, which is why the
 * path tests reset that cache around their work. File tests write real files below a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

// The two base paths are fixed, so differences between the expected results come from the platform
// name and the two flags alone.
EngineOptions Options(std::string platform, bool mobile, bool editor) {
    EngineOptions o;
    o.dataPath = "/app/game_Data";
    o.persistentDataPath = "/data/user";
    o.platform = std::move(platform);
    o.isMobilePlatform = mobile;
    o.isEditor = editor;
    return o;
}

// Restores the shared switches and cache a test changes.
struct PathFixture : ::testing::Test {
    // The cache outlives a test, so a path computed for an earlier engine would otherwise be
    // returned here.
    void SetUp() override { Util::ResetPathCache(); }
    void TearDown() override {
        AppConst::LocalBundleMode = m_LocalBundleMode;
        Util::ResetPathCache();
    }
    // Initialised when the fixture is constructed, before the test body runs, so it holds the
    // value to put back.
    bool m_LocalBundleMode = AppConst::LocalBundleMode;
};

using UtilPaths = PathFixture;

TEST_F(UtilPaths, DirectoriesAndUrlsFollowThePlatform) {
    struct Case {
        const char* name;
        EngineOptions options;
        const char *dataPath, *updatePath, *appContent, *appContentWWW, *dataPathWWW;
    };
    // Mobile platforms keep updates beside the brisvane folder, the others inside it. The editor
    // uses a sibling of game_Data, and the Windows player a fixed folder on c:. For the two
    // desktop players the data URL points at the shipped StreamingAssets, not at DataPath.
    const Case cases[] = {
        {"android", Options("Android", true, false), "/data/user/brisvane/", "/data/user/assets/",
         "jar:file:///app/game_Data!/assets/", "jar:file:///app/game_Data!/assets/", "file:///data/user/brisvane/"},
        {"ios", Options("IPhonePlayer", true, false), "/data/user/brisvane/", "/data/user/assets/",
         "/app/game_Data/Raw/", "file:///app/game_Data/Raw/", "file:///data/user/brisvane/"},
        {"mac editor", Options("OSXEditor", false, true), "/app/brisvane/", "/app/brisvane/assets/",
         "/app/game_Data/StreamingAssets/", "file:///app/game_Data/StreamingAssets/", "file:///app/brisvane/"},
        {"windows player", Options("WindowsPlayer", false, false), "c:/brisvane/", "c:/brisvane/assets/",
         "/app/game_Data/StreamingAssets/", "file:///app/game_Data/StreamingAssets/",
         "file:///app/game_Data/StreamingAssets/"},
        {"linux player", Options("LinuxPlayer", false, false), "/data/user/brisvane/", "/data/user/brisvane/assets/",
         "/app/game_Data/StreamingAssets/", "file:///app/game_Data/StreamingAssets/",
         "file:///app/game_Data/StreamingAssets/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(c.options);
        // Without this reset, the second case would still see the first case's update path.
        Util::ResetPathCache();
        EXPECT_EQ(Util::DataPath(), c.dataPath);
        EXPECT_EQ(Util::UpdatePath(), c.updatePath);
        EXPECT_EQ(Util::UpdatePathWWW(), std::string("file://") + c.updatePath);
        EXPECT_EQ(Util::AppContentPath(), c.appContent);
        EXPECT_EQ(Util::AppContentPathWWW(), c.appContentWWW);
        EXPECT_EQ(Util::GetDataPathWWW(), c.dataPathWWW);
        EXPECT_EQ(Util::ScreenshotPath(), "/app/game_Data/Screenshot.png");
    }
}

TEST_F(UtilPaths, LocalBundleModeReadsTheShippedPackagesAndTheCacheHoldsUntilReset) {
    Engine engine(Options("Android", true, false));
    AppConst::LocalBundleMode = true;
    EXPECT_EQ(Util::GetDataPathWWW(), "jar:file:///app/game_Data!/assets/");
    AppConst::LocalBundleMode = false;

    // This call fills the cache, so the changed option below does not show in UpdatePath until the
    // reset.
    EXPECT_EQ(Util::UpdatePath(), "/data/user/assets/");
    engine.mutableOptions().persistentDataPath = "/elsewhere";
    EXPECT_EQ(Util::UpdatePath(), "/data/user/assets/");
    EXPECT_EQ(Util::DataPath(), "/elsewhere/brisvane/");  // not cached
    Util::ResetPathCache();
    EXPECT_EQ(Util::UpdatePathWWW(), "file:///elsewhere/assets/");
}

TEST(UtilBundleName, PackageNamesOfAssetPaths) {
    struct Case {
        const char* path;
        const char* bundle;
    };
    // The name is the lower-cased directory part with separators turned into underscores. A last
    // segment with a dot counts as a file and is dropped, while "Login" without one is kept. An
    // existing .unity3d suffix is not doubled, and dots in directory names such as "Dir.v2" stay.
    const Case cases[] = {
        {"A/B/c.png", "a_b.unity3d"},
        {"A/B/", "a_b.unity3d"},
        {"A\\B\\c.png", "a_b.unity3d"},
        {"A\\B\\", "a_b.unity3d"},
        {"ResourcesDynamic/UIRes/Login", "resourcesdynamic_uires_login.unity3d"},
        {"UI/Login.unity3d/", "ui_login.unity3d"},
        {"UI/login.unity3d/x.prefab", "ui_login.unity3d"},
        {"Dir.v2/Sub", "dir.v2_sub.unity3d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetFileBundleName(c.path), c.bundle) << c.path;
    // No directory part is left to build a name from.
    for (const char* bad : {"noslash.png", "", "/", "/c.png"}) {
        EXPECT_THROW(Util::GetFileBundleName(bad), std::invalid_argument) << bad;
    }
}

TEST(UtilFiles, WriteTextAppendsInsideTempAndRejectsEscapes) {
    test::TempDir dir;
    EngineOptions o;
    // Temp is created beside dataPath, not inside it, so the files land in dir/Temp.
    o.dataPath = (dir / "game").string();
    Engine engine(o);
    Util::WriteText("log.txt", "one ");
    Util::WriteText("log.txt", "two");
    // Missing parent directories are created on the way.
    Util::WriteText("sub/dir/x.txt", "nested");
    EXPECT_EQ(test::ReadFile(dir / "Temp" / "log.txt"), "one two");
    EXPECT_EQ(test::ReadFile(dir / "Temp" / "sub" / "dir" / "x.txt"), "nested");
    EXPECT_EQ(Util::GetFileText((dir / "Temp" / "log.txt").string()), "one two");

    // A ".." segment is refused even where the result would not leave Temp, as in "a/..".
    // Backslashes count as separators, and absolute paths and drive letters are refused too.
    for (const char* bad : {"", "/etc/passwd", "../escape.txt", "a/../../escape.txt", "a/..", "..\\x", "c:/x"}) {
        EXPECT_THROW(Util::WriteText(bad, "x"), std::invalid_argument) << bad;
    }
    // The explicit length keeps the zero byte, at which a plain literal would end.
    EXPECT_THROW(Util::WriteText(std::string("a\0b", 3), "x"), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.txt"));
    // Names that merely contain dots are fine.
    Util::WriteText("..hidden/..a", "ok");
    EXPECT_EQ(test::ReadFile(dir / "Temp" / "..hidden" / "..a"), "ok");
}

TEST(UtilFiles, GetFileTextReadsWholeFilesAndReportsFailures) {
    test::TempDir dir;
    // Length 16 takes in the zero byte and the text after it, so a reader that stops at zero would
    // fail.
    std::string bytes("line1\nline2\0tail", 16);
    test::WriteFile(dir / "f.bin", bytes);
    test::WriteFile(dir / "empty", "");
    EXPECT_EQ(Util::GetFileText((dir / "f.bin").string()), bytes);
    EXPECT_EQ(Util::GetFileText((dir / "empty").string()), "");
    EXPECT_THROW(Util::GetFileText((dir / "missing").string()), std::runtime_error);
    // A directory must raise an error and not pass for an empty file.
    EXPECT_THROW(Util::GetFileText(dir.str()), std::runtime_error);
}

TEST(UtilDevice, RuntimeFileCheckLooksForTheIndexInTheEditorOnly) {
    test::TempDir dir;
    EngineOptions o;
    o.dataPath = dir.str();
    o.isEditor = false;
    {
        // The inner scope ends this engine before the editor one is created. Outside the editor
        // the result is 0 although the index is absent.
        Engine player(o);
        EXPECT_EQ(Util::CheckRuntimeFile(), 0);
    }
    o.isEditor = true;
    Engine editor(o);
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    std::filesystem::create_directories(dir / "StreamingAssets");
    EXPECT_EQ(Util::CheckRuntimeFile(), -1);
    // An empty index is enough: its presence counts, not its content.
    test::WriteFile(dir / "StreamingAssets" / "files.txt", "");
    EXPECT_EQ(Util::CheckRuntimeFile(), 0);
    EXPECT_EQ(Util::CheckEnvironment(), 1);
    EXPECT_EQ(Util::GetChannel(), "Android");
    EXPECT_EQ(Util::GetPlatform(), "Android");
}

}  // namespace
}  // namespace bv::fw
