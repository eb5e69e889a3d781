// What players see at each stage of the sample game, as pictures: the packed game played headless
// from its login to its quit on a small screen, every picture it took of itself compared with the
// committed one in tests/e2e/golden. BV_UPDATE_GOLDENS=1 (scripts/refresh-goldens) writes them
// anew when a change to the pictures is intended.
#include <cstdlib>
#include <cstring>

#include "engine/render/Texture2D.h"
#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

// Stages in order; each has a picture NN-<stage>.png.
const std::vector<std::string> kStages{"boot",          "login",          "guest",  "clash",         "linked",
                                       "shared",        "lobby",          "guide",  "popup",         "popup-closed",
                                       "back-to-login", "lobby-again",    "battle-loading", "battle", "battle-server",
                                       "language",      "back-to-lobby",  "quit"};

std::shared_ptr<Texture2D> ReadPng(const fs::path& file, std::string& error) {
    if (!fs::exists(file)) {
        error = "no file " + file.string();
        return nullptr;
    }
    const std::string bytes = test::ReadFile(file);
    return Texture2D::DecodePNG(std::vector<uint8_t>(bytes.begin(), bytes.end()), file.filename().string(), &error);
}

// Text edges and resampling move by a few levels between machines; a broken picture differs in
// whole areas. A pixel counts as different beyond kChannel on any channel; a picture fails when more
// than kShare of its pixels do.
constexpr int kChannel = 16;
constexpr double kShare = 0.0005;

::testing::AssertionResult LooksLike(const fs::path& actual, const fs::path& golden) {
    std::string error;
    auto a = ReadPng(actual, error);
    if (!a) return ::testing::AssertionFailure() << error;
    const char* update = std::getenv("BV_UPDATE_GOLDENS");
    if (update && std::strcmp(update, "1") == 0) {
        fs::create_directories(golden.parent_path());
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
        return ::testing::AssertionSuccess();
    }
    auto g = ReadPng(golden, error);
    if (!g) return ::testing::AssertionFailure() << error << " (scripts/refresh-goldens makes it)";
    if (a->width() != g->width() || a->height() != g->height())
        return ::testing::AssertionFailure() << actual << " is " << a->width() << "x" << a->height() << ", the golden "
                                             << g->width() << "x" << g->height();
    auto pa = a->GetRawTextureData(), pg = g->GetRawTextureData();
    size_t bad = 0;
    for (size_t i = 0; i + 3 < pa.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(pa[i + c]) - int(pg[i + c])) > kChannel) {
                ++bad;
                break;
            }
    const double share = double(bad) / double(a->width() * a->height());
    if (share <= kShare) return ::testing::AssertionSuccess();
    const fs::path kept = test::BinaryDir() / "golden-actual" / actual.filename();
    fs::create_directories(kept.parent_path());
    fs::copy_file(actual, kept, fs::copy_options::overwrite_existing);
    return ::testing::AssertionFailure() << bad << " pixels (" << share * 100 << "%) differ from " << golden
                                         << " by more than " << kChannel << "; the picture is in " << kept;
}

TEST_F(BootTest, EveryStageLooksAsItsGoldenPicture) {
    // One tip only, so the boot panel shows the same text every run; the guest account is new each
    // run, but the panels show no part of its id.
    BootRun run = Boot(App("v1"), DataRoot("data"), "",
                       {"--screen", "270x480", "--set", "m_LoadingTipCount=1", "--set", "AuthType=Global", "--set",
                        "GlobalUpdateServer=" + RefusedServer(), "--deep-link",
                        "brisvane-sample://play?autoplay=1&record=1", "--play-seconds", "60"});
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    std::vector<std::string> reached;
    for (const auto& line : run.scriptLines("[lua] stage ")) {
        std::istringstream words(line.substr(std::strlen("[lua] stage ")));
        std::string n, name;
        words >> n >> name;
        reached.push_back(name);
    }
    ASSERT_EQ(reached, kStages) << run.describe();
    EXPECT_TRUE(run.scriptLines("[lua] check failed").empty()) << run.describe();
    for (size_t i = 0; i < kStages.size(); ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%02zu-%s.png", i + 1, kStages[i].c_str());
        EXPECT_TRUE(LooksLike(DataRoot("data") / "Screenshots" / file, test::SourceDir() / "tests/e2e/golden" / file));
    }
}

}  // namespace
}  // namespace bv::e2e
