// The update pipeline against a real nginx: first starts, changed and damaged files, removals,
// remote versions, unpack mode, the queries afterwards and progress.
#include <gtest/gtest.h>

#include "tests/framework/update/UpdateTestFixture.h"

namespace bv::fw::test {
namespace {

// Copies the entries in index order, which the state comparisons below rely on.
std::vector<AssetInfo> Entries(const AssetFileIndex& index) { return {index.AssetInfos().begin(), index.AssetInfos().end()}; }

// Throws instead of returning null, so a missing entry fails the test with its name. The reference
// points into the index, which has to outlive it.
const AssetInfo& Entry(const AssetFileIndex& index, const std::string& name) {
    const AssetInfo* info = index.AssetInfos().find(name);
    if (!info) throw std::runtime_error("no entry " + name);
    return *info;
}

// Checks that progress never falls within a step and never passes 1. The small tolerance absorbs
// float rounding. An empty list passes, so a test that needs reports has to check for them
// separately.
void ExpectProgressSane(const std::vector<ProgressCall>& calls) {
    float last = 0;
    int lastStep = 0;
    for (const auto& c : calls) {
        if (c.step != lastStep) last = 0;  // each phase runs from 0 to 1 again
        EXPECT_GE(c.progress, last - 1e-6f) << c.file;
        EXPECT_LE(c.progress, 1.0f + 1e-6f) << c.file;
        last = c.progress;
        lastStep = c.step;
    }
}

using UpdateManagerTest = UpdateTest;

class UpdateManagerOfflineTest : public UpdateTest {
protected:
    // These tests run without a server, so the remote index cannot be loaded.
    bool startServer() override { return false; }
};

// With neither an updated nor a remote index, the shipped index is written to the update directory
// as it is, and the files themselves stay in the app package.
TEST_F(UpdateManagerOfflineTest, FirstStartClonesTheLocalIndexAndFetchesNothing) {
    AppConst::UpdateServer = RefusedBaseUrl();

    std::vector<FileSpec> shipped{{"lua_game.unity3d", 3, MakePackage("game")}, {"ui_login.unity3d", 1, MakePackage("login")}};
    WriteApp(41, shipped);
    ASSERT_TRUE(Run());

    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(m_Progress.empty());
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_FALSE(manager()->UnpackTasks().has_value());
    EXPECT_TRUE(log().contains(LogType::Error, "Load updated index failed, use the local index! " + Util::UpdatePathWWW() + "files.txt"));
    auto written = writtenIndex();
    ASSERT_TRUE(written);
    // Comparing the whole text covers version, order, hashes and states at once.
    EXPECT_EQ(written->ToText(), MakeIndex(41, shipped)->ToText());
    EXPECT_EQ(manager()->CurBundleVersion(), 41);
    EXPECT_EQ(AppConst::CurrentBundleVersion(), 41);
    EXPECT_FALSE(manager()->IsUpdatedAsset("lua_game.unity3d"));
    // The index is the only file written: no package copies and no temporary files remain.
    EXPECT_EQ(Tree(updateDir()), std::vector<std::string>{"files.txt"});
}

// Of four remote files only two need fetching: lua_game went from version 3 to 4, and lua_new was
// never shipped. The other two have the same version in the app and stay there.
TEST_F(UpdateManagerTest, FirstStartOnlineDownloadsWhatTheShippedFilesDoNotCover) {
    std::vector<FileSpec> shipped{{"lua_game.unity3d", 3, MakePackage("game3")},
                                  {"ui_login.unity3d", 1, MakePackage("login")},
                                  {"shared.unity3d", 2, MakePackage("shared")}};
    WriteApp(41, shipped);
    std::vector<FileSpec> remote{{"lua_game.unity3d", 4, MakePackage("game4", 5000)},
                                 {"ui_login.unity3d", 1, MakePackage("login")},
                                 {"lua_new.unity3d", 1, MakePackage("new", 20000)},
                                 {"shared.unity3d", 2, MakePackage("shared")}};
    ServeRemote(42, remote);
    ASSERT_TRUE(Run());

    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(SameBytes(updated("lua_game.unity3d"), remote[0].bytes));
    EXPECT_TRUE(SameBytes(updated("lua_new.unity3d"), remote[2].bytes));
    EXPECT_FALSE(exists("ui_login.unity3d"));
    EXPECT_FALSE(exists("shared.unity3d"));
    EXPECT_NE(m_Server->accessLog().find("GET /bris/Android/42/lua_game.unity3d"), std::string::npos);
    EXPECT_NE(m_Server->accessLog().find("GET /bris/Android/files.txt"), std::string::npos);

    auto written = writtenIndex();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->BundleVersion(), 42);
    std::vector<int> states;
    for (const auto& e : Entries(*written)) states.push_back(e.state);
    // In index order: lua_game and lua_new were downloaded (1), ui_login and shared still come
    // from the app (0).
    EXPECT_EQ(states, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(manager()->RemoteAssetFileIndex(), nullptr);  // became the updated index

    EXPECT_EQ(manager()->CurBundleVersion(), 42);
    EXPECT_EQ(AppConst::CurrentBundleVersion(), 42);
    EXPECT_TRUE(manager()->IsUpdatedAsset("lua_game.unity3d"));
    EXPECT_FALSE(manager()->IsUpdatedAsset("ui_login.unity3d"));
    EXPECT_FALSE(manager()->IsUpdatedAsset("missing.unity3d"));
    EXPECT_EQ(manager()->GetAssetHash("lua_new.unity3d"), Util::md5(remote[2].bytes));
    EXPECT_EQ(manager()->GetAssetHash("missing.unity3d"), std::nullopt);
    // Only the names starting with lua_ are returned, in index order, whether or not this run
    // fetched them.
    EXPECT_EQ(manager()->GetAllLuaAbNames(), (std::vector<std::string>{"lua_game.unity3d", "lua_new.unity3d"}));

    // Progress: download step only, each task ends at the bytes finished so far.
    ASSERT_FALSE(m_Progress.empty());
    ExpectProgressSane(m_Progress);
    // Only the two downloads count towards the total. With 5000 and 20000 bytes, lua_game ends at
    // 5000 / 25000 = 0.2 and lua_new at 1.
    const double total = remote[0].bytes.size() + remote[2].bytes.size();
    std::map<std::string, float> lastOf;
    for (const auto& c : m_Progress) {
        EXPECT_EQ(c.step, AppConst::StartStep_Update);
        // Later reports overwrite earlier ones, so the map ends with the final progress of each
        // file.
        lastOf[c.file] = c.progress;
    }
    ASSERT_EQ(lastOf.size(), 2u);
    EXPECT_NEAR(lastOf["lua_game.unity3d"], remote[0].bytes.size() / total, 1e-6);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
    EXPECT_EQ(m_Progress.back().file, "lua_new.unity3d");
}

// The file is missing from the update directory, but the app ships version 3 and the remote asks
// for version 3, so nothing is fetched. The newer remote index is still written.
TEST_F(UpdateManagerTest, ShippedFileAtLeastAsNewIsNotDownloadedEvenWhenAbsent) {
    std::vector<FileSpec> shipped{{"x.unity3d", 3, MakePackage("x")}};
    WriteApp(41, shipped);
    ServeRemote(42, shipped);
    ASSERT_TRUE(Run());
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_FALSE(exists("x.unity3d"));
    EXPECT_TRUE(m_Progress.empty());
    EXPECT_EQ(m_Completions, 1);
    auto written = writtenIndex();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->BundleVersion(), 42);
    EXPECT_FALSE(manager()->IsUpdatedAsset("x.unity3d"));
}

// Uses three different versions so that each answer shows its source: 41 shipped, 43 updated, 45
// remote. With bundle mode off all are loaded, yet nothing is downloaded or written.
TEST_F(UpdateManagerTest, BundleModeOffOnlyLoadsTheIndexes) {
    AppConst::BundleMode = false;
    std::vector<FileSpec> shipped{{"a.unity3d", 1, MakePackage("a1")}};
    WriteApp(41, shipped);
    ServeRemote(45, {{"a.unity3d", 2, MakePackage("a2")}});
    WriteUpdated(*MakeIndex(43, shipped), {});
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_TRUE(m_Progress.empty());
    EXPECT_EQ(writtenIndex()->BundleVersion(), 43);  // not rewritten
    ASSERT_NE(manager()->RemoteAssetFileIndex(), nullptr);
    // The current version comes from the updated index, while the download address below uses the
    // remote version, 45.
    EXPECT_EQ(manager()->CurBundleVersion(), 43);
    EXPECT_EQ(manager()->GetDownloadUrl("a.unity3d"), AppConst::UpdateServer + "Android/45/a.unity3d");
}

// The manager exists but no update was started, so there is no index to ask. Hash and Lua name
// queries give nullopt rather than an empty value, and the version falls back to the build's.
TEST_F(UpdateManagerTest, QueriesBeforeAnyIndexFallBackToTheBuildVersion) {
    App::Instance().AddManager<UpdateManager>("UpdateManager");
    EXPECT_EQ(manager()->CurBundleVersion(), AppConst::BundleVersion);
    EXPECT_EQ(AppConst::CurrentBundleVersion(), 41);
    EXPECT_FALSE(manager()->IsUpdatedAsset("a.unity3d"));
    EXPECT_EQ(manager()->GetAssetHash("a.unity3d"), std::nullopt);
    EXPECT_EQ(manager()->GetAllLuaAbNames(), std::nullopt);
    // The index lies directly under the platform folder, without a version folder such as the 45
    // in the address above.
    EXPECT_EQ(manager()->GetDownloadUrl("files.txt"), AppConst::UpdateServer + "Android/files.txt");
    EXPECT_TRUE(manager()->Ready());
}

// The shipped copy of a.unity3d is older than the remote one, so it is the matching file in the
// update directory that makes a download needless.
TEST_F(UpdateManagerTest, NothingToDoReportsNoProgressAndStillCompletes) {
    std::vector<FileSpec> shipped{{"a.unity3d", 1, MakePackage("a1")}};
    WriteApp(41, shipped);
    std::vector<FileSpec> current{{"a.unity3d", 2, MakePackage("a2")}, {"b.unity3d", 1, MakePackage("b")}};
    auto index = MakeIndex(42, current);
    WriteUpdated(*index, current);
    ServeRemote(*index, current);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(m_Progress.empty());
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
}

// Drives the manager by hand, because both starts have to happen before the first frame runs. The
// second call only logs an error; the first update goes on and completes once.
TEST_F(UpdateManagerTest, SecondStartWhileRunningIsRefused) {
    WriteApp(41, {{"a.unity3d", 1, MakePackage("a1")}});
    ServeRemote(42, {{"a.unity3d", 2, MakePackage("a2")}});
    App::Instance().AddManager<UpdateManager>("UpdateManager");
    int completions = 0;
    // Set before the start, so that no completion can be missed.
    manager()->SetCompleteAction([&] { ++completions; });
    manager()->StartUpdate(nullptr);
    manager()->StartUpdate(nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "an update is already running"));
    ASSERT_TRUE(engine().runUntil([&] {
        // Waits for network activity only while a request is active; otherwise the frames run on
        // without a pause.
        if (WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(5);
        return manager()->IsCompleted();
    }));
    // A few more frames, so a second completion would have time to show up in the count.
    engine().runFrames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), MakePackage("a2")));
}

// Updated index v42 with a.unity3d v2 on disk; the remote side and the disk vary.
struct CompareCase {
    const char* label;
    int remoteBundle;
    int remoteVersion;
    // Selects how the file is prepared; the index always describes the intact bytes.
    const char* disk;  // "intact", "flipped" (same length, other bytes), "short", "missing"
    bool downloads;
    // Passed to SetHashBytesPerFrame. At 4096 a file of 100000 bytes takes 25 portions, while 16
    // MiB covers it in one.
    size_t hashBytesPerFrame;
};
// Lets gtest print the label of a failing case instead of its raw bytes.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.label; }


class UpdateCompareTest : public UpdateTest, public ::testing::WithParamInterface<CompareCase> {};

// The updated index claims version 2 in every case, so with an equal remote version only the file
// on disk can decide. The cases then differ in size, in MD5 or in whether the file exists.
TEST_P(UpdateCompareTest, DownloadsExactlyWhenVersionSizeOrMd5Differ) {
    const CompareCase& c = GetParam();
    WriteApp(41, {{"a.unity3d", 1, MakePackage("a1")}});
    const std::string v2 = MakePackage("a2", 100000);
    std::string disk = v2;
    // XOR with a value other than zero always changes the byte. The length stays equal, so only
    // the hash can reveal the damage.
    if (std::string(c.disk) == "flipped") disk[disk.size() / 2] ^= 0x5a;
    if (std::string(c.disk) == "short") disk.resize(disk.size() - 1);
    auto updatedIndex = MakeIndex(42, {{"a.unity3d", 2, v2}});
    // Writes the index without files, so that the next line alone decides what is on disk.
    WriteUpdated(*updatedIndex, {});
    if (std::string(c.disk) != "missing") WriteFile(updateDir() / "a.unity3d", disk);

    // An equal version serves the very same bytes as the index describes. For the older remote
    // entry other bytes are served, which would show if they were fetched by mistake.
    const std::string served = c.remoteVersion == 2 ? v2 : MakePackage("a3");
    ServeRemote(c.remoteBundle, {{"a.unity3d", c.remoteVersion, served}});
    // Added before Run, because the hashing portion has to be set before the update starts.
    App::Instance().AddManager<UpdateManager>("UpdateManager");
    manager()->SetHashBytesPerFrame(c.hashBytesPerFrame);
    ASSERT_TRUE(Run());

    EXPECT_EQ(manager()->DownloadTasks().has_value(), c.downloads);
    // Without a download the file must be exactly as prepared. In the missing case disk still
    // holds the intact bytes, but there a download is expected and served is compared.
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), c.downloads ? served : disk));
    EXPECT_EQ(m_Completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCompareTest,
    ::testing::Values(CompareCase{"NewerVersion", 43, 3, "intact", true, 16u << 20},
                      CompareCase{"SameVersionIntact", 42, 2, "intact", false, 16u << 20},
                      CompareCase{"SameVersionIntactHashedOverFrames", 42, 2, "intact", false, 4096},
                      CompareCase{"SameVersionWrongBytes", 42, 2, "flipped", true, 16u << 20},
                      CompareCase{"SameVersionWrongBytesHashedOverFrames", 42, 2, "flipped", true, 4096},
                      CompareCase{"SameVersionShort", 42, 2, "short", true, 16u << 20},
                      CompareCase{"SameVersionMissing", 42, 2, "missing", true, 16u << 20},
                      CompareCase{"OlderRemoteEntry", 42, 1, "intact", false, 16u << 20}),
    [](const auto& info) { return std::string(info.param.label); });

// Updated v42 lists keep and old (both on disk); the remote index lists keep, and new.unity3d.
struct RemovalCase {
    const char* label;
    int remoteBundle;
    // True when the file that the remote no longer lists has to disappear from disk.
    bool removes;
    // True when the remote index takes the place of the updated one.
    bool replacesIndex;
};
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.label; }


class UpdateRemovalTest : public UpdateTest, public ::testing::WithParamInterface<RemovalCase> {};

// Two thresholds are at work. Removal needs a remote version at least equal to the updated one,
// while replacing the index needs a higher one. The equal case therefore removes the file but
// keeps the old index.
TEST_P(UpdateRemovalTest, RemovesOnlyForARemoteAtLeastAsNew) {
    const RemovalCase& c = GetParam();
    std::vector<FileSpec> shipped{{"keep.unity3d", 1, MakePackage("keep")}};
    WriteApp(41, shipped);
    std::vector<FileSpec> previous{{"keep.unity3d", 1, MakePackage("keep")}, {"old.unity3d", 1, MakePackage("old")}};
    auto updatedIndex = MakeIndex(42, previous);
    // Marked as downloaded before the index is written; otherwise the file would not count as an
    // updated asset at the end, even in the case that keeps it.
    updatedIndex->MutableAssetInfos().find("old.unity3d")->state = AssetInfo::AssetState_Donwload;
    WriteUpdated(*updatedIndex, previous);
    std::vector<FileSpec> remote{{"keep.unity3d", 1, MakePackage("keep")}, {"new.unity3d", 1, MakePackage("new")}};
    ServeRemote(c.remoteBundle, remote);
    ASSERT_TRUE(Run());

    EXPECT_EQ(exists("old.unity3d"), !c.removes);
    EXPECT_TRUE(SameBytes(updated("new.unity3d"), remote[1].bytes));  // downloaded whatever the bundle version
    auto written = writtenIndex();
    ASSERT_TRUE(written);
    // The version alone cannot tell the equal case apart, as it is 42 either way, so the branches
    // below look at the entries.
    EXPECT_EQ(written->BundleVersion(), c.replacesIndex ? c.remoteBundle : 42);
    if (c.replacesIndex) {
        EXPECT_FALSE(written->AssetInfos().contains("old.unity3d"));
        EXPECT_EQ(Entry(*written, "new.unity3d").state, AssetInfo::AssetState_Donwload);
    } else {
        // Not replaced: the states set on the remote entries are not written.
        EXPECT_FALSE(written->AssetInfos().contains("new.unity3d"));
        EXPECT_EQ(Entry(*written, "old.unity3d").state,
                  c.removes ? AssetInfo::AssetState_Removed : AssetInfo::AssetState_Donwload);
    }
    // A removed file is no longer served from the update directory.
    EXPECT_EQ(manager()->IsUpdatedAsset("old.unity3d"), !c.removes && !c.replacesIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateRemovalTest,
                         ::testing::Values(RemovalCase{"HigherRemote", 43, true, true},
                                           RemovalCase{"EqualRemote", 42, true, false},
                                           RemovalCase{"LowerRemote", 41, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Every shipped file is copied to the update directory even though no server answers, and each
// entry is marked as unpacked.
TEST_F(UpdateManagerOfflineTest, UnpackModeCopiesShippedFilesOutOfTheAppPackage) {
    // Has to be set before the update first asks for the unpack mode, which is then kept.
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptAll;
    AppConst::UpdateServer = RefusedBaseUrl();
    std::vector<FileSpec> shipped{{"lua_game.unity3d", 1, MakePackage("game")},
                                  {"big.unity3d", 2, MakePackage("big", 3u << 20)},
                                  {"sub/nested.unity3d", 1, MakePackage("nested")}};
    WriteApp(41, shipped);
    // One pass per frame, so the large entry spreads over frames as it would on a slow device.
    m_Limits.emplace().frameBudgetSeconds = 0;
    ASSERT_TRUE(Run());

    ASSERT_TRUE(manager()->UnpackTasks().has_value());
    ASSERT_EQ(manager()->UnpackTasks()->size(), 3u);
    // Tasks follow index order, so position 1 is big.unity3d. Its source is an entry inside the
    // app package, addressed with a jar URL.
    EXPECT_EQ(manager()->UnpackTasks()->at(1).url, "jar:file://" + m_AppPath + "!/assets/big.unity3d");
    for (const auto& f : shipped) EXPECT_TRUE(SameBytes(updated(f.name), f.bytes)) << f.name;
    auto written = writtenIndex();
    ASSERT_TRUE(written);
    for (const auto& e : Entries(*written)) EXPECT_EQ(e.state, AssetInfo::AssetState_Unpack) << e.name;
    EXPECT_TRUE(manager()->IsUpdatedAsset("big.unity3d"));

    // Unpack phase only; the 3 MiB entry is copied over several frames with reports in between.
    ExpectProgressSane(m_Progress);
    int midway = 0;
    for (const auto& c : m_Progress) {
        EXPECT_EQ(c.step, AppConst::StartStep_Unpack);
        // Leaves out reports near either end, so the count proves that progress was reported while
        // the large copy was still under way.
        if (c.file == "big.unity3d" && c.progress > 0.01f && c.progress < 0.99f) ++midway;
    }
    EXPECT_GE(midway, 1);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);

    // The next start finds every file at its shipped size: nothing to copy.
    ASSERT_TRUE(Run());
    EXPECT_FALSE(manager()->UnpackTasks().has_value());
    EXPECT_TRUE(m_Progress.empty());
    // The recorded values belong to one Run, so the count is 1 again and not 2.
    EXPECT_EQ(m_Completions, 1);
}

// Both phases happen in one run: b is unpacked from the app, and a, which is newer on the server,
// is only downloaded. Copying a first would be wasted work.
TEST_F(UpdateManagerTest, UnpackThenDownloadEachRunFromZeroToOne) {
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptAll;
    std::vector<FileSpec> shipped{{"a.unity3d", 1, MakePackage("a1")}, {"b.unity3d", 1, MakePackage("b1")}};
    WriteApp(41, shipped);
    std::vector<FileSpec> remote{{"a.unity3d", 2, MakePackage("a2")}, {"b.unity3d", 1, MakePackage("b1")}};
    ServeRemote(42, remote);
    ASSERT_TRUE(Run());

    EXPECT_TRUE(SameBytes(updated("a.unity3d"), remote[0].bytes));  // newer on the server: downloaded, not unpacked
    EXPECT_TRUE(SameBytes(updated("b.unity3d"), shipped[1].bytes));
    ASSERT_TRUE(manager()->UnpackTasks().has_value());
    // One task, for b.unity3d; a.unity3d is left to the download phase.
    EXPECT_EQ(manager()->UnpackTasks()->size(), 1u);
    auto written = writtenIndex();
    EXPECT_EQ(Entry(*written, "a.unity3d").state, AssetInfo::AssetState_Donwload);
    EXPECT_EQ(Entry(*written, "b.unity3d").state, AssetInfo::AssetState_Unpack);

    ExpectProgressSane(m_Progress);
    ASSERT_FALSE(m_Progress.empty());
    EXPECT_EQ(m_Progress.front().step, AppConst::StartStep_Unpack);
    EXPECT_EQ(m_Progress.back().step, AppConst::StartStep_Update);
    // Starts below any real progress, so a run without unpack reports fails the check.
    float lastUnpack = -1;
    for (const auto& c : m_Progress)
        if (c.step == AppConst::StartStep_Unpack) lastUnpack = c.progress;
    EXPECT_FLOAT_EQ(lastUnpack, 1.0f);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
}

// The mode is static and remembered, so a change of EncryptMode has no effect until
// ResetUnpackMode is called.
TEST(UpdateManagerClassTest, UnpackModeIsFixedAtFirstUse) {
    AppConst::ResetToDefaults();
    UpdateManager::ResetUnpackMode();
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptAll;
    EXPECT_TRUE(UpdateManager::UnpackMode());
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptLua;
    // Still true although the setting changed: the first answer was kept.
    EXPECT_TRUE(UpdateManager::UnpackMode());
    UpdateManager::ResetUnpackMode();
    // After the reset the setting is read again, and EncryptLua does not ask for unpacking.
    EXPECT_FALSE(UpdateManager::UnpackMode());
    // Restores the settings and drops the remembered mode, so later tests in the same process
    // start from the defaults.
    AppConst::ResetToDefaults();
    UpdateManager::ResetUnpackMode();
}

// Dots are refused only as a whole path segment: "..a" and "a..b/c" pass, while "a/.." and "./a"
// do not. Absolute paths, backslashes, empty segments and embedded NULs are refused too.
TEST(UpdateManagerClassTest, SafeNamesStayInsideTheUpdateDirectory) {
    for (const char* ok : {"a.unity3d", "lua_game.unity3d", "sub/dir/x.bin", "..a", "a..b/c", ".hidden"})
        EXPECT_TRUE(UpdateManager::IsSafeAssetName(ok)) << ok;
    // std::string is needed for the last name: with an explicit length of 3 it keeps the NUL,
    // where a plain C string would end after "a" and look acceptable.
    for (const std::string& bad : std::vector<std::string>{"", "/etc/passwd", "../x", "a/../../x", "a/..", "a\\b", "a//b", "a/", "./a",
                            std::string("a\0b", 3)})
        EXPECT_FALSE(UpdateManager::IsSafeAssetName(bad)) << bad;
}

TEST(UpdateManagerClassTest, Md5OfFilesMatchesTheTextDigest) {
    TempDir dir;
    // An empty file, a single byte, exactly 256 KiB and 7 bytes more, so a mistake at the end of a
    // read or in a short last piece would change the digest.
    for (size_t size : {size_t{0}, size_t{1}, size_t{256 * 1024}, size_t{256 * 1024 + 7}}) {
        std::string bytes(size, '\0');
        // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, starting
        // 3, 10, 17. Zeros and bytes above 127 are thus included.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        WriteFile(dir / "f", bytes);
        EXPECT_EQ(UpdateManager::GetMD5HashFromFile((dir / "f").string()), Util::md5(bytes)) << size;
    }
    try {
        UpdateManager::GetMD5HashFromFile((dir / "missing").string());
        // Reached only when the call above returns instead of throwing.
        ADD_FAILURE() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(std::string(e.what()).rfind("GetMD5HashFromFile() fail,error:", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace bv::fw::test
