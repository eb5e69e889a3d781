// bvpack packs tween packs and refuses the ones the player would refuse, naming file, path and
// reason.
#include <gtest/gtest.h>

#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

namespace fs = std::filesystem;

// Works on a copy of the sample game inside dir, so the pack never touches the sample itself. The
// output goes to dir / "out", which the tests search or expect to be absent.
bv::test::BvpackResult BuildWithPack(const bv::test::TempDir& dir, const std::string& json) {
    fs::path game = dir / "game";
    bv::test::CopySampleGame(game);
    bv::test::WriteFile(game / "ResourcesDynamic/ArtRes/TweenPacks/Title.asset", json);
    return bv::test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
}

TEST(TweenPackBuild, AGoodPackIsPackedAsATweenPack) {
    bv::test::TempDir dir;
    auto r = BuildWithPack(dir, R"({"type": "TweenPack", "Attributes": [{"TweenName": "in", "EaseType": "OutBack"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path package;
    // The package is named after the asset's folder, in lower case with underscores for slashes:
    // ResourcesDynamic/ArtRes/TweenPacks becomes resourcesdynamic_artres_tweenpacks. If no file
    // matches, the path stays empty and the test stops before inspecting it.
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
        if (e.path().filename() == "resourcesdynamic_artres_tweenpacks.unity3d") package = e.path();
    ASSERT_FALSE(package.empty());
    auto inspect = bv::test::RunBvpack({"inspect", package.string()}, dir.path());
    EXPECT_NE(inspect.out.find("Title.asset"), std::string::npos) << inspect.out << inspect.err;
    EXPECT_NE(inspect.out.find("TweenPack"), std::string::npos) << inspect.out;
}

TEST(TweenPackBuild, BadPacksStopTheBuildWithFilePathAndReason) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The first two cases are valid JSON with a refused value, so the message gives the field's
    // path. The last one does not parse and is reported by position: its second line starts after
    // the \n, and the closing brace that stands where a value should be is the 15th character
    // there.
    const Case cases[] = {
        {R"({"type": "TweenPack", "Attributes": [{"TweenName": "a", "EaseType": 40}]})",
         "Title.asset: Attributes[0].EaseType: unknown ease id 40"},
        {R"({"type": "TweenPack", "Attributes": [{"TweenName": "a", "Duration": -2}]})",
         "Title.asset: Attributes[0].Duration: a duration cannot be negative"},
        {"{\"type\": \"TweenPack\", \"Attributes\": [\n{\"TweenName\": }]}", "Title.asset: line 2, column 15"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so an output folder can only come from the build being
        // checked.
        bv::test::TempDir dir;
        auto r = BuildWithPack(dir, c.json);
        EXPECT_NE(r.status, 0) << c.json;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused pack must leave no output folder at all, not a partly written one.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Builds the same clip path twice, first with good keys and then with a bad one, each in a
// directory of its own.
TEST(AnimationClipBuild, ClipsArePackedAndBadOnesRefused) {
    {
        bv::test::TempDir dir;
        fs::path game = dir / "game";
        bv::test::CopySampleGame(game);
        bv::test::WriteFile(game / "ResourcesDynamic/Models/Hero/Wave.anim",
                            R"({"length": 1, "curves": [{"property": "localScale", "keys": [[0, [1, 1, 1]], [1, [2, 2, 2]]]}]})");
        auto r = bv::test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        fs::path package;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
            if (e.path().filename() == "resourcesdynamic_models_hero.unity3d") package = e.path();
        ASSERT_FALSE(package.empty());
        auto inspect = bv::test::RunBvpack({"inspect", package.string()}, dir.path());
        EXPECT_NE(inspect.out.find("AnimationClip"), std::string::npos) << inspect.out;
    }
    bv::test::TempDir dir;
    fs::path game = dir / "game";
    bv::test::CopySampleGame(game);
    bv::test::WriteFile(game / "ResourcesDynamic/Models/Hero/Wave.anim",
                        R"({"curves": [{"property": "localScale", "keys": [[0, [1, 1, 1]], [1, [2, "big", 2]]]}]})");
    auto r = bv::test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
    EXPECT_NE(r.status, 0);
    // A key is a pair of time and value, so keys[1][1] is the value of the second key. The path
    // stops there and does not go on to the "big" inside the vector.
    EXPECT_NE(r.err.find("Wave.anim: curves[0].keys[1][1]: expected a number"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace bv::fw::test
