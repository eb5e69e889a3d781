// Content that went bad on disk or on the server: packages damaged at their right size, damage
// found when a package is loaded, and remote indexes that lost entries their manifest still lists.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>

#include "tests/framework/update/UpdateTestFixture.h"

namespace bv::fw::test {
namespace {

// The tests' manifest package: the package names, one per line (the real reader lives with the
// resource manager, which knows the package format).
std::string ManifestOf(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += n + "\n";
    return text;
}

std::optional<std::vector<std::string>> ReadTestManifest(const std::vector<uint8_t>& bytes, const std::string&) {
    std::vector<std::string> names;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    if (names.empty()) return std::nullopt;
    return names;
}

void SetMtime(const fs::path& path, int64_t ns) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ns / 1000000000;
    times[0].tv_nsec = times[1].tv_nsec = ns % 1000000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class UpdateRepairTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        UpdateManager::SetManifestReader(&ReadTestManifest);
    }
    void TearDown() override {
        UpdateManager::SetManifestReader(nullptr);
        UpdateTest::TearDown();
    }
    std::vector<std::string> UnpackNames() {
        std::vector<std::string> names;
        if (manager()->UnpackTasks())
            for (const auto& t : *manager()->UnpackTasks()) names.push_back(t.name);
        return names;
    }
};

class UpdateRepairOfflineTest : public UpdateRepairTest {
protected:
    bool startServer() override { return false; }
    void SetUp() override {
        UpdateRepairTest::SetUp();
        AppConst::UpdateServer = RefusedBaseUrl();
        AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptAll;
    }
};

const std::vector<FileSpec> kShipped{{"a.unity3d", 1, MakePackage("a", 3000)},
                                     {"b.unity3d", 1, MakePackage("b", 5000)},
                                     {"StreamingAssets", 1, ManifestOf({"a.unity3d", "b.unity3d"})}};

TEST_F(UpdateRepairOfflineTest, AnUnpackedFileDamagedAtItsSizeIsUnpackedAgainAndIntactOnesCostNoHashing) {
    WriteApp(41, kShipped);
    ASSERT_TRUE(Run());
    EXPECT_EQ(UnpackNames().size(), 3u);

    // Zeroed in place: the size is right, the bytes are not.
    const std::string manifest = updated("StreamingAssets");
    WriteFile(updateDir() / "StreamingAssets", std::string(manifest.size(), '\0'));
    ASSERT_TRUE(Run());
    EXPECT_EQ(UnpackNames(), std::vector<std::string>{"StreamingAssets"});
    EXPECT_TRUE(SameBytes(updated("StreamingAssets"), manifest));
    EXPECT_TRUE(log().contains(LogType::Error, "StreamingAssets in the update directory does not match"));
    // Only the file whose stamp changed was read.
    EXPECT_EQ(manager()->HashedBytes(), manifest.size());

    ASSERT_TRUE(Run());
    EXPECT_TRUE(UnpackNames().empty());
    EXPECT_EQ(manager()->HashedBytes(), 0u);
}

TEST_F(UpdateRepairOfflineTest, DamageFoundWhenLoadingIsRepairedAtTheNextStart) {
    WriteApp(41, kShipped);
    ASSERT_TRUE(Run());
    // Damage that keeps size and time: only a failed read of the package can tell.
    const fs::path a = updateDir() / "a.unity3d";
    auto stamp = WrittenFileRecords::StampOf(a.string());
    ASSERT_TRUE(stamp);
    std::string bytes = updated("a.unity3d");
    bytes[bytes.size() / 2] ^= 0x5a;
    WriteFile(a, bytes);
    SetMtime(a, stamp->mtimeNs);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(UnpackNames().empty());

    manager()->ReportDamaged("a.unity3d");
    ASSERT_TRUE(Run());
    EXPECT_EQ(UnpackNames(), std::vector<std::string>{"a.unity3d"});
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), kShipped[0].bytes));
}

TEST_F(UpdateRepairOfflineTest, AShippedPackageNoIndexListsAnyMoreIsUnpackedAgainWhenMissing) {
    WriteApp(41, kShipped);
    // What an earlier short index left behind: an updated index without a, and no a on disk.
    WriteUpdated(*MakeIndex(42, {kShipped[1], kShipped[2]}), {kShipped[1], kShipped[2]});
    ASSERT_TRUE(Run());
    EXPECT_EQ(UnpackNames(), std::vector<std::string>{"a.unity3d"});
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), kShipped[0].bytes));
    // It is not added to the index, so the removal rule cannot take it again.
    EXPECT_FALSE(writtenIndex()->AssetInfos().contains("a.unity3d"));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(UnpackNames().empty());
}

struct ShortIndexCase {
    const char* name;
    std::vector<std::string> remoteNames;  // which of a, b, StreamingAssets the remote index keeps
};

class ShortRemoteIndexTest : public UpdateRepairTest, public ::testing::WithParamInterface<ShortIndexCase> {};

TEST_P(ShortRemoteIndexTest, IsTreatedAsDamagedAndDeletesNothing) {
    WriteApp(41, {});
    std::vector<FileSpec> current{{"a.unity3d", 2, MakePackage("a2")},
                                  {"b.unity3d", 2, MakePackage("b2")},
                                  {"StreamingAssets", 2, ManifestOf({"a.unity3d", "b.unity3d"})}};
    WriteUpdated(*MakeIndex(42, current), current);
    std::vector<FileSpec> remote;
    for (const auto& f : current)
        if (std::find(GetParam().remoteNames.begin(), GetParam().remoteNames.end(), f.name) != GetParam().remoteNames.end())
            remote.push_back(f);
    ServeRemote(43, remote);

    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);
    for (const auto& f : current) EXPECT_TRUE(SameBytes(updated(f.name), f.bytes)) << f.name;
    EXPECT_TRUE(log().contains(LogType::Error, "treated as damaged"));
    auto written = writtenIndex();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->BundleVersion(), 42);
    for (const auto& f : current) EXPECT_EQ(written->AssetInfos().find(f.name)->state, 0) << f.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortRemoteIndexTest,
                         ::testing::Values(ShortIndexCase{"VersionLineOnly", {}},
                                           ShortIndexCase{"CutBeforeTheManifest", {"a.unity3d", "b.unity3d"}},
                                           ShortIndexCase{"DropsAPackageItsManifestLists", {"a.unity3d", "StreamingAssets"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRepairTest, ARealRemovalThatItsNewManifestAgreesWithStillRemoves) {
    WriteApp(41, {});
    std::vector<FileSpec> current{{"a.unity3d", 2, MakePackage("a2")},
                                  {"b.unity3d", 2, MakePackage("b2")},
                                  {"StreamingAssets", 2, ManifestOf({"a.unity3d", "b.unity3d"})}};
    WriteUpdated(*MakeIndex(42, current), current);
    std::vector<FileSpec> remote{current[0], {"StreamingAssets", 3, ManifestOf({"a.unity3d"})}};
    ServeRemote(43, remote);

    ASSERT_TRUE(Run());
    EXPECT_FALSE(exists("b.unity3d"));
    EXPECT_TRUE(SameBytes(updated("StreamingAssets"), remote[1].bytes));
    EXPECT_FALSE(log().contains(LogType::Error, "treated as damaged"));
    EXPECT_EQ(writtenIndex()->BundleVersion(), 43);
}

}  // namespace
}  // namespace bv::fw::test
