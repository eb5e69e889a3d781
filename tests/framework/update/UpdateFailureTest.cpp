// The update pipeline when things go wrong: missing files on the server, a server that goes away
// or closes mid-file, bytes that do not match the index, hostile entry names, a broken shipped index.
#include <gtest/gtest.h>

#include "tests/framework/update/UpdateTestFixture.h"

namespace bv::fw::test {
namespace {

using UpdateFailureTest = UpdateTest;

// Files that a failed or refused transfer must never leave behind.
std::vector<std::string> Leftovers(const fs::path& dir) {
    // Looks for the marks anywhere in the path, so a file inside a leftover staging directory is
    // reported as well. An empty result means the directory is tidy.
    std::vector<std::string> out;
    for (const auto& name : Tree(dir))
        if (name.find(".part-") != std::string::npos || name.find(UpdateManager::kStagingSuffix) != std::string::npos)
            out.push_back(name);
    return out;
}

TEST_F(UpdateFailureTest, MissingFileOnTheServerKeepsThePreviousFileAndIsFetchedNextStart) {
    WriteApp(41, {{"a.unity3d", 1, MakePackage("a1")}});
    // Three generations are in play: the app ships a1 under index 41, the update directory holds
    // a2 under 42, and the server offers a3 under 43. After the failed download a2 has to survive,
    // not a1.
    std::vector<FileSpec> previous{{"a.unity3d", 2, MakePackage("a2")}};
    WriteUpdated(*MakeIndex(42, previous), previous);
    const std::string a3 = MakePackage("a3", 3000);
    // Only the index is on the server: the file answers 404.
    m_Server->writeFile("bris/Android/files.txt", MakeIndex(43, {{"a.unity3d", 3, a3}})->ToText());
    ASSERT_TRUE(Run());

    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(log().contains(LogType::Error, "404"));
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), previous[0].bytes));
    EXPECT_TRUE(Leftovers(updateDir()).empty());
    ASSERT_FALSE(m_Progress.empty());
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);  // a failed task still counts as finished
    // The new index is stored although its file could not be fetched, so index and disk now
    // disagree. The next start can't go by the bundle version and has to look at the file itself.
    EXPECT_EQ(writtenIndex()->BundleVersion(), 43);

    // Once the file is there, the size and MD5 comparison fetches it.
    m_Server->writeFile("bris/Android/43/a.unity3d", a3);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), a3));
    // The count is per run: the second run ends at 1 again, not at 2.
    EXPECT_EQ(m_Completions, 1);
}

TEST_F(UpdateFailureTest, ServerGoingAwayMidUpdateFailsTheRestAndStillCompletes) {
    WriteApp(41, {});
    std::vector<FileSpec> remote{{"a.unity3d", 1, MakePackage("a")}, {"b.unity3d", 1, MakePackage("b")}};
    ServeRemote(42, remote);
    // Gives b an older file on disk, to show that a failed download leaves it as it was.
    WriteFile(updateDir() / "b.unity3d", "previous b");
    // One transfer at a time, so b has not started when a is in place; then stop nginx: b's
    // connection is refused.
    m_Limits.emplace().inFlight = 1;
    m_OnProgress = [this](float, const std::string& file, int) {
        // The report for a can come before the file has reached its final name, so the server is
        // stopped only once the file exists. Testing m_Server keeps later reports from doing it
        // again.
        if (file == "a.unity3d" && m_Server && exists("a.unity3d")) m_Server.reset();
    };
    ASSERT_TRUE(Run());

    // Proves that the callback really stopped the server; without that, b would simply have been
    // downloaded.
    EXPECT_EQ(m_Server, nullptr);
    EXPECT_TRUE(SameBytes(updated("a.unity3d"), remote[0].bytes));
    EXPECT_TRUE(SameBytes(updated("b.unity3d"), "previous b"));
    EXPECT_TRUE(log().contains(LogType::Error, "b.unity3d failed"));
    EXPECT_TRUE(Leftovers(updateDir()).empty());
    EXPECT_EQ(m_Completions, 1);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
}

TEST_F(UpdateFailureTest, RefusedRemoteIndexRunsOfflineWithWhatIsOnDisk) {
    AppConst::UpdateServer = RefusedBaseUrl();
    std::vector<FileSpec> previous{{"a.unity3d", 2, MakePackage("a2")}, {"lua_x.unity3d", 1, MakePackage("x")}};
    WriteApp(41, {{"a.unity3d", 1, MakePackage("a1")}});
    WriteUpdated(*MakeIndex(42, previous), previous);
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);
    EXPECT_EQ(manager()->RemoteAssetFileIndex(), nullptr);
    // No value at all, rather than an empty list: without a remote index there was nothing to
    // compare and no task list was made.
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_TRUE(SameBytes(updated("lua_x.unity3d"), previous[1].bytes));
    EXPECT_EQ(manager()->GetAllLuaAbNames(), std::vector<std::string>{"lua_x.unity3d"});
    // 42 comes from the index in the update directory, which wins over the shipped 41 when the
    // server can't be asked.
    EXPECT_EQ(manager()->CurBundleVersion(), 42);
}

class UpdateCutTest : public UpdateTest {
protected:
    NginxOptions nginxOptions() override {
        NginxOptions o;
        // The path contains the bundle version, so it has to match the 42 passed to ServeRemote in
        // the test below.
        o.cutLocations = {"/bris/Android/42/big.unity3d"};
        return o;
    }
};

TEST_F(UpdateCutTest, ServerClosingMidFileLeavesNoTornFileUnderTheFinalName) {
    WriteApp(41, {});
    std::vector<FileSpec> previous{{"big.unity3d", 1, MakePackage("big1", 1u << 20)}};
    WriteUpdated(*MakeIndex(41, previous), previous);
    std::vector<FileSpec> remote{{"big.unity3d", 2, MakePackage("big2", 1u << 20)}};
    ServeRemote(42, remote);
    ASSERT_TRUE(Run());

    EXPECT_EQ(m_Completions, 1);
    EXPECT_TRUE(SameBytes(updated("big.unity3d"), previous[0].bytes));
    EXPECT_TRUE(Leftovers(updateDir()).empty());
    EXPECT_TRUE(log().contains(LogType::Error, "big.unity3d failed"));
    EXPECT_EQ(writtenIndex()->BundleVersion(), 42);

    // The index stored by the first run already says 42. The file is fetched all the same, because
    // what is on disk does not match its entry.
    m_Server->setCutEnabled(false);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(SameBytes(updated("big.unity3d"), remote[0].bytes));
}

TEST_F(UpdateFailureTest, DownloadNotMatchingItsIndexEntryIsDiscarded) {
    WriteApp(41, {});
    std::vector<FileSpec> previous{{"a.unity3d", 1, MakePackage("a1")}};
    WriteUpdated(*MakeIndex(41, previous), previous);
    const std::string good = MakePackage("a2");
    std::string tampered = good;
    // Flipping one bit of the last byte keeps the size, so only the hash can give this one away.
    // The other body, good plus "x", is one byte too long.
    tampered[tampered.size() - 1] ^= 1;
    for (const std::string& served : {tampered, good + "x"}) {
        m_Server->writeFile("bris/Android/files.txt", MakeIndex(42, {{"a.unity3d", 2, good}})->ToText());
        m_Server->writeFile("bris/Android/42/a.unity3d", served);
        ASSERT_TRUE(Run());
        EXPECT_TRUE(SameBytes(updated("a.unity3d"), previous[0].bytes));
        EXPECT_TRUE(log().contains(LogType::Error, "a.unity3d does not match its index entry"));
        EXPECT_TRUE(Leftovers(updateDir()).empty());
        EXPECT_EQ(m_Completions, 1);
    }
}

TEST_F(UpdateFailureTest, HostileEntryNamesNeverTouchTheDiskOutsideTheUpdateDirectory) {
    WriteApp(41, {});
    const std::string payload = "escaped";
    const std::string absTarget = (m_Dir / "abs.txt").string();
    // Parent steps in several positions, an absolute path, backslashes, an empty segment, a dot
    // segment, a trailing slash and an embedded NUL. The last needs its length spelled out, 3 + 1
    // + 4 = 8, or the string would end at the NUL.
    const std::vector<std::string> hostile{"../escape.txt", "../../escape2.txt", "a/../../escape3.txt", absTarget,
                                           "a\\..\\..\\escape4.txt", "a//b.txt", "./dot.txt", "dir/",
                                           std::string("nul\0.txt", 8)};
    // Hash and size are right for the payload, so an entry can't be dropped for a mismatch and the
    // name is the one reason left to refuse it.
    std::string text = "42\n";
    for (const auto& name : hostile)
        text += name + "|1|" + Util::md5(payload) + "|" + std::to_string(payload.size()) + "|0\n";
    const std::string nested = MakePackage("nested");
    // The ordinary entry comes last, which shows that refused names before it do not end the
    // update.
    text += "ok/nested.unity3d|1|" + Util::md5(nested) + "|" + std::to_string(nested.size()) + "|0\n";
    m_Server->writeFile("bris/Android/files.txt", text);
    m_Server->writeFile("bris/Android/42/ok/nested.unity3d", nested);
    // What a client resolving "../" would fetch, so a missing check would really write something.
    m_Server->writeFile("bris/Android/escape.txt", payload);
    m_Server->writeFile("bris/escape2.txt", payload);
    m_Server->writeFile("bris/Android/escape3.txt", payload);

    // A previous index naming a file outside: a removal must not delete it.
    WriteFile(fs::path(m_DataRoot) / "victim.txt", "keep me");
    // This entry is missing from the remote index, which makes it a file to remove. Size 7 is the
    // length of "keep me".
    std::string previous = "41\n../victim.txt|1|" + Util::md5("keep me") + "|7|1\n";
    WriteFile(updateDir() / "files.txt", previous);

    auto before = Tree(m_Dir.path());
    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);

    EXPECT_EQ(ReadFile(fs::path(m_DataRoot) / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(absTarget));
    EXPECT_TRUE(SameBytes(updated("ok/nested.unity3d"), nested));
    auto after = Tree(m_Dir.path());
    std::vector<std::string> added;
    // set_difference needs both listings sorted. It shows additions only, so the victim file has
    // to be checked separately above. files.txt is not among the additions because it was there
    // before the run.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_EQ(added, (std::vector<std::string>{"data/assets/files.records", "data/assets/ok", "data/assets/ok/nested.unity3d"}));
    EXPECT_EQ(log().messages(LogType::Error).size() >= hostile.size() + 1, true);
    size_t skipped = 0;
    for (const auto& m : log().messages(LogType::Error))
        if (m.find("skipping unsafe file name") != std::string::npos) ++skipped;
    // Nine refused downloads and one refused removal make ten messages.
    EXPECT_EQ(skipped, hostile.size() + 1);  // every hostile download, plus the hostile removal
    ASSERT_TRUE(manager()->DownloadTasks().has_value());
    EXPECT_EQ(manager()->DownloadTasks()->size(), 1u);
    EXPECT_FALSE(manager()->IsUpdatedAsset("../escape.txt"));
}

// The fields build on each other: writeIndex matters only when writeApp is set, and text only when
// both are.
struct BrokenIndexCase {
    const char* label;
    bool writeApp;
    bool writeIndex;
    const char* text;
};
// GoogleTest finds this by argument type and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const BrokenIndexCase& c, std::ostream* os) { *os << c.label; }


class UpdateBrokenIndexTest : public UpdateTest, public ::testing::WithParamInterface<BrokenIndexCase> {
protected:
    // These cases fail at the shipped index, before the network matters, so no server is started
    // and the update address is one that refuses connections.
    bool startServer() override { return false; }
};

TEST_P(UpdateBrokenIndexTest, QuitsWithTheFileIndexExitCode) {
    const BrokenIndexCase& c = GetParam();
    AppConst::UpdateServer = RefusedBaseUrl();
    if (c.writeApp) {
        // The package holds an asset in any case, so a missing or broken index is the only thing
        // wrong with it.
        std::map<std::string, std::string> entries{{"assets/a.unity3d", "a"}};
        if (c.writeIndex) entries["assets/files.txt"] = c.text;
        bv::test::MakeZip(m_AppPath, entries);
    }
    ASSERT_TRUE(Run());
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_EQ(engine().exitCode(), AppConst::ExitCode_FileIndexError);
    EXPECT_TRUE(log().contains(LogType::Error, "Load local file index error!"));
    EXPECT_EQ(m_Completions, 0);
    EXPECT_FALSE(manager()->IsCompleted());
    // The run gives up before anything is written: not even the update directory has been created.
    EXPECT_FALSE(fs::exists(updateDir()));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateBrokenIndexTest,
                         ::testing::Values(BrokenIndexCase{"NoAppPackage", false, false, ""},
                                           BrokenIndexCase{"NoIndexEntry", true, false, ""},
                                           BrokenIndexCase{"EmptyIndex", true, true, ""},
                                           BrokenIndexCase{"NotAnIndex", true, true, "forty-one\n"},
                                           BrokenIndexCase{"ShortLine", true, true, "41\na.unity3d|1|h|1\n"},
                                           BrokenIndexCase{"RepeatedName", true, true,
                                                           "41\na|1|h|1|0\na|2|h|1|0\n"}),
                         [](const auto& info) { return std::string(info.param.label); });


TEST_F(UpdateFailureTest, RemovingTheManagerFromItsOwnCallbacksStopsItCleanly) {
    struct Case {
        const char* name;
        bool fromCompletionAction;
    } cases[] = {{"at the first file's completion report", false}, {"in the completion action", true}};
    WriteApp(41, {});
    std::vector<FileSpec> remote;
    for (int i = 0; i < 4; ++i) remote.push_back({"f" + std::to_string(i) + ".unity3d", 1, MakePackage("f" + std::to_string(i))});
    ServeRemote(42, remote);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second pass would find the files of the first and might have nothing to
        // download.
        fs::remove_all(updateDir());
        auto remove = [] { App::Instance().RemoveManager("UpdateManager"); };
        App::Instance().AddManager<UpdateManager>("UpdateManager");
        bool removed = false;
        int afterRemoval = 0;
        if (c.fromCompletionAction) manager()->SetCompleteAction(remove);
        manager()->StartUpdate([&](float p, const std::string&, int) {
            // Set by the progress case just before it removes the manager, so a report arriving
            // later is counted here.
            if (removed) ++afterRemoval;
            // Reports at 0 are passed over, so the manager is removed only after some download has
            // counted towards the total.
            if (!c.fromCompletionAction && p > 0) {
                removed = true;
                remove();
            }
        });
        engine().runUntil([&] {
            // Waits on the transfers instead of spinning through frames, and only while there is
            // one, since otherwise nothing would end the wait early.
            if (WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(5);
            return manager() == nullptr;
        }, 2000);
        ASSERT_EQ(manager(), nullptr);
        // A few more frames give a late callback or transfer the chance to show itself.
        engine().runFrames(3);
        // Nothing ran on after the manager was gone: no more reports, no transfer left behind.
        EXPECT_EQ(afterRemoval, 0);
        EXPECT_EQ(WebRequest::ActiveCount(), 0u);
        EXPECT_TRUE(Leftovers(updateDir()).empty());
    }
}

}  // namespace
}  // namespace bv::fw::test

namespace bv::fw::test {
namespace {

class UpdateSlowServerTest : public UpdateTest {
protected:
    NginxOptions nginxOptions() override {
        NginxOptions o;
        // nginx sends one second's worth at once, then paces the rest.
        o.limitRate = "256k";
        return o;
    }
};

TEST_F(UpdateSlowServerTest, ProgressInFlightCountsTheRequestsShareOfItsTask) {
    WriteApp(41, {});
    // File a fits into the burst nginx sends at once. File b, at 300 KiB, exceeds the 256 KiB of
    // the first second, so its tail arrives slowly enough to be seen in progress.
    std::vector<FileSpec> remote{{"a.unity3d", 1, MakePackage("a", 20000)}, {"b.unity3d", 1, MakePackage("b", 300 * 1024)}};
    ServeRemote(42, remote);
    ASSERT_TRUE(Run());
    // The share of the total that is done once a is complete, about 20000 / 327200 = 0.06. Reports
    // for a must stay at or below it and reports for b at or above it; the 1e-6 allows for float
    // rounding.
    const float afterA = static_cast<float>(remote[0].bytes.size()) /
                         static_cast<float>(remote[0].bytes.size() + remote[1].bytes.size());
    int inFlight = 0;
    float last = 0;
    for (const auto& c : m_Progress) {
        EXPECT_EQ(c.step, AppConst::StartStep_Update);
        EXPECT_GE(c.progress, last);
        last = c.progress;
        if (c.file == "b.unity3d") {
            EXPECT_GE(c.progress, afterA - 1e-6f);
            // Counts reports clearly inside b, away from both of its ends. If progress moved only
            // when a file finished, there would be none.
            if (c.progress > afterA + 0.01f && c.progress < 0.99f) ++inFlight;
        } else {
            EXPECT_LE(c.progress, afterA + 1e-6f);
        }
    }
    EXPECT_GE(inFlight, 3);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
}

TEST_F(UpdateSlowServerTest, RemovingTheManagerMidDownloadLeavesThePreviousFile) {
    WriteApp(41, {});
    std::vector<FileSpec> previous{{"big.unity3d", 1, MakePackage("big1", 1u << 20)}};
    WriteUpdated(*MakeIndex(41, previous), previous);
    // One MiB at 256 KiB a second takes about three seconds after the first burst, so the transfer
    // is still running when progress passes 0.05.
    ServeRemote(42, {{"big.unity3d", 2, MakePackage("big2", 1u << 20)}});
    m_OnProgress = [this](float p, const std::string&, int) {
        // Testing manager() first keeps the removal from being asked for again once the manager is
        // gone.
        if (p > 0.05f && manager()) App::Instance().RemoveManager("UpdateManager");
    };
    App::Instance().AddManager<UpdateManager>("UpdateManager");
    manager()->StartUpdate([this](float p, const std::string& file, int step) { m_OnProgress(p, file, step); });
    engine().runUntil([&] {
        if (WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(5);
        return manager() == nullptr;
    }, 5000);
    ASSERT_EQ(manager(), nullptr);
    engine().runFrames(3);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
    EXPECT_TRUE(SameBytes(updated("big.unity3d"), previous[0].bytes));
    EXPECT_TRUE(Leftovers(updateDir()).empty());
}

}  // namespace
}  // namespace bv::fw::test
