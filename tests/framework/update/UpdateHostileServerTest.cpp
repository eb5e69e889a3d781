// The update pipeline against a patch server of our own that misbehaves on purpose: endless or
// oversized bodies, drips, an endless index, upper-case hashes in the index, and the leftovers of
// killed runs.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "tests/framework/update/UpdateTestFixture.h"
#include "tests/support/HttpTestServer.h"

namespace bv::fw::test {
namespace {

using bv::test::HttpTestRequest;
using bv::test::HttpTestResponse;
using bv::test::HttpTestServer;

// Collects every name in the tree that carries a transfer or staging marker anywhere in it. A
// content file named like keep.part-abc123 would count too, so the tests ask for an empty result
// only where no such content exists.
std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& name : Tree(dir))
        if (name.find(".part-") != std::string::npos || name.find(UpdateManager::kStagingSuffix) != std::string::npos)
            out.push_back(name);
    return out;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Serves bris/Android/... from a table the test fills; unknown paths are 404.
class HostileServerTest : public UpdateTest {
protected:
    // No server from the base fixture: SetUp brings its own HttpTestServer.
    bool startServer() override { return false; }
    // The base SetUp runs first, so the server address assigned at the end is the one the update
    // sees.
    void SetUp() override {
        UpdateTest::SetUp();
        m_Http = std::make_unique<HttpTestServer>([this](const HttpTestRequest& request) {
            // Shares the mutex with Serve, so a test can change the table while requests are
            // answered. The returned copy is made before the lock is released.
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Responses.find(request.target);
            if (it == m_Responses.end()) return HttpTestResponse{404, "Not Found", {}, "missing"};
            return it->second;
        });
        AppConst::UpdateServer = m_Http->url("bris/");
    }
    void TearDown() override {
        // The server goes first, because its handler reads the mutex and the table through this.
        m_Http.reset();
        UpdateTest::TearDown();
    }
    void Serve(const std::string& path, HttpTestResponse response) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Keys are whole request targets: Serve("42/bad.unity3d", ...) answers
        // /bris/Android/42/bad.unity3d. Serving a path again replaces its earlier response.
        m_Responses["/bris/Android/" + path] = std::move(response);
    }
    void Serve(const std::string& path, const std::string& body) {
        HttpTestResponse response;
        response.body = body;
        Serve(path, std::move(response));
    }
    void ServeIndex(const AssetFileIndex& index) { Serve("files.txt", index.ToText()); }

    std::mutex m_Mutex;
    std::map<std::string, HttpTestResponse> m_Responses;
    std::unique_ptr<HttpTestServer> m_Http;
};

// One way of misbehaving. make receives the bytes the index describes, so a case can build its
// body from them; it is a plain function pointer, so the lambdas below cannot capture anything.
struct HostileBodyCase {
    const char* name;
    HttpTestResponse (*make)(const std::string& good);
};

const HostileBodyCase kHostileBodies[] = {
    {"EndlessWithoutLength",
     [](const std::string&) {
         HttpTestResponse r;
         r.endless = true;
         // 64 << 10 is 65536 bytes, already four times the 16 KiB that the index lists for the
         // file.
         r.body = std::string(64 << 10, 'x');
         return r;
     }},
    {"AnnouncesSixGigabytes",
     [](const std::string& good) {
         HttpTestResponse r;
         r.body = good + good;
         // 6LL << 30 is 6442450944, which does not fit in 32 bits; without LL the shift would
         // overflow int. Only the doubled body, about 32 KiB, is really sent.
         r.announceLength = 6LL << 30;
         r.sendOnly = static_cast<long long>(r.body.size());
         return r;
     }},
    {"MoreThanIndexedWithMatchingLength",
     [](const std::string& good) {
         HttpTestResponse r;
         // Adds 14 bytes, so a 16384 byte file arrives as 16398. No false length is set here: only
         // the size in the index tells that the body is too long.
         r.body = good + "trailing bytes";
         return r;
     }},
    {"DripsOneByteAtATime",
     [](const std::string& good) {
         HttpTestResponse r;
         r.body = good;
         r.dripMs = 20;
         return r;
     }},
};

class HostileBodyTest : public HostileServerTest, public ::testing::WithParamInterface<HostileBodyCase> {};

// Runs one good and one hostile download together. The hostile one must fail alone: the old copy
// survives, the good file arrives, and the run completes once with full progress.
TEST_P(HostileBodyTest, TransferStopsAtItsIndexedSizeOrDeadlineAndCountsAsFailed) {
    WriteApp(41, {});
    const std::string good = MakePackage("bad", 16 << 10);
    std::vector<FileSpec> remote{{"bad.unity3d", 1, good}, {"ok.unity3d", 1, MakePackage("ok")}};
    // The index is built from the good bytes; only the response served for bad.unity3d differs
    // from it.
    auto index = MakeIndex(42, remote);
    ServeIndex(*index);
    Serve("42/bad.unity3d", GetParam().make(good));
    Serve("42/ok.unity3d", remote[1].bytes);
    // An older copy on disk, to show that a failed transfer never replaces what was there.
    WriteFile(updateDir() / "bad.unity3d", "previous bad");
    // A 16 KiB file may take 0.4 s here, so the drip (50 B/s) runs into its deadline quickly.
    UpdateManager::TransferLimits limits;
    limits.transferSlackSeconds = 0.3;
    // 160 << 10 is 163840 bytes per second, so 16384 bytes add 0.1 s to the 0.3 s of slack.
    limits.minBytesPerSecond = 160 << 10;
    m_Limits = limits;

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run());
    // Without a deadline the drip alone would need 16384 times 20 ms, about 328 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    EXPECT_EQ(m_Completions, 1);
    EXPECT_EQ(manager()->FailedTasks(), 1);
    EXPECT_TRUE(SameBytes(updated("bad.unity3d"), "previous bad"));
    EXPECT_TRUE(SameBytes(updated("ok.unity3d"), remote[1].bytes));
    EXPECT_TRUE(Leftovers(updateDir()).empty());
    EXPECT_TRUE(log().contains(LogType::Error, "bad.unity3d failed"));
    // A failed task still counts towards progress, so the bar reaches its end.
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
    // Reported in index order, even when the bad one ends after the good one.
    std::vector<std::string> order;
    // Folds neighbouring reports for the same file into one. Interleaved reports such as bad, ok,
    // bad would leave three entries and fail the comparison.
    for (const auto& c : m_Progress)
        if (order.empty() || order.back() != c.file) order.push_back(c.file);
    EXPECT_EQ(order, (std::vector<std::string>{"bad.unity3d", "ok.unity3d"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileBodyTest, ::testing::ValuesIn(kHostileBodies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileServerTest, EndlessRemoteIndexIsNoIndexAndTheRunGoesOffline) {
    std::vector<FileSpec> shipped{{"a.unity3d", 1, MakePackage("a")}};
    WriteApp(41, shipped);
    HttpTestResponse endless;
    endless.endless = true;
    // Begins like an index of version 42 and then runs on with 1 MiB of digits, so a reader that
    // trusted the first line would see a newer version.
    endless.body = "42\n" + std::string(1 << 20, '7');
    Serve("files.txt", endless);

    ASSERT_TRUE(Run());
    EXPECT_EQ(m_Completions, 1);
    EXPECT_EQ(manager()->RemoteAssetFileIndex(), nullptr);
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_TRUE(log().contains(LogType::Error, "Body larger than"));
    // With no remote index the version stays that of the shipped files.
    EXPECT_EQ(manager()->CurBundleVersion(), 41);
}

// Six files of 4096 bytes at 50 ms a byte need about 205 s each, and two run at a time. Only the
// overall limit can end this in time, and it has to fail the waiting files as well as the running
// ones.
TEST_F(HostileServerTest, OverallBoundEndsAnUpdateOfManyDrippingFiles) {
    WriteApp(41, {});
    std::vector<FileSpec> remote;
    for (int i = 0; i < 6; ++i) remote.push_back({"f" + std::to_string(i) + ".unity3d", 1, MakePackage("f", 4096)});
    ServeIndex(*MakeIndex(42, remote));
    for (const auto& f : remote) {
        HttpTestResponse r;
        r.body = f.bytes;
        r.dripMs = 50;
        Serve("42/" + f.name, r);
    }
    UpdateManager::TransferLimits limits;
    limits.inFlight = 2;
    limits.transferSlackSeconds = 30;  // each alone would hold the boot for half a minute
    limits.overallSlackSeconds = 0.5;
    // At 1 GiB per second the 24 KiB in total add almost nothing, so the overall limit is
    // practically the 0.5 s of slack.
    limits.overallMinBytesPerSecond = int64_t{1} << 30;
    m_Limits = limits;

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(m_Completions, 1);
    EXPECT_EQ(manager()->FailedTasks(), 6);
    EXPECT_TRUE(log().contains(LogType::Error, "time limit"));
    for (const auto& f : remote) EXPECT_FALSE(exists(f.name)) << f.name;
    EXPECT_TRUE(Leftovers(updateDir()).empty());
    // Every file still completes once, in order.
    std::vector<std::string> order;
    for (const auto& c : m_Progress)
        if (order.empty() || order.back() != c.file) order.push_back(c.file);
    // Must be an ASSERT: the loop below would read past the end of a shorter list.
    ASSERT_EQ(order.size(), remote.size());
    for (size_t i = 0; i < remote.size(); ++i) EXPECT_EQ(order[i], remote[i].name);
    EXPECT_FLOAT_EQ(m_Progress.back().progress, 1.0f);
}

TEST_F(HostileServerTest, UpperCaseHashesInTheIndexMatchAndAreNotFetchedAgain) {
    WriteApp(41, {});
    std::vector<FileSpec> remote{{"a.unity3d", 1, MakePackage("a")}, {"b.unity3d", 1, MakePackage("b", 5000)}};
    // Filled by hand, since the hashes have to be put in upper case before the index is served.
    AssetFileIndex index(42);
    for (const auto& f : remote)
        index.MutableAssetInfos().add(
            AssetInfo{f.name, Upper(Util::md5(f.bytes)), f.version, static_cast<int>(f.bytes.size()), 0});
    ServeIndex(index);
    for (const auto& f : remote) Serve("42/" + f.name, f.bytes);

    ASSERT_TRUE(Run());
    EXPECT_EQ(manager()->FailedTasks(), 0);
    for (const auto& f : remote) EXPECT_TRUE(SameBytes(updated(f.name), f.bytes)) << f.name;

    // Same remote again: the files on disk match, whatever the case of the digits.
    fs::remove(updateDir() / WrittenFileRecords::kFileName);  // force the MD5 comparison itself
    // Taken after the first run, so the difference shows the requests of the second run alone.
    int before = m_Http->requestCount();
    ASSERT_TRUE(Run());
    EXPECT_FALSE(manager()->DownloadTasks().has_value());
    EXPECT_EQ(m_Http->requestCount(), before + 1);  // the index only
}

// Leftovers are recognised by the form of their names, and the index has the last word: a listed
// name stays even when its form matches.
TEST_F(HostileServerTest, PartialFilesOfKilledRunsAreRemovedAtTheNextUpdate) {
    std::vector<FileSpec> shipped{{"a.unity3d", 1, MakePackage("a")}};
    auto local = MakeIndex(41, shipped);
    // A content file whose name merely looks like a leftover stays.
    local->MutableAssetInfos().add(AssetInfo{"keep.part-abc123", Util::md5("keep"), 1, 4, 0});
    WriteApp(local.get(), shipped);
    fs::create_directories(updateDir() / "sub");
    // Covers part files, staged files, a part of a staged file, one in a subdirectory and a
    // temporary index, so the sweep has to go below the top directory.
    const std::vector<std::string> stale{"a.unity3d.part-Xy12Zq", "b.unity3d.bvdownload",
                                         "b.unity3d.bvdownload.part-000aaa", "sub/c.unity3d.part-q9Q9q9",
                                         "files.txt.tmp-123-456"};
    for (const auto& name : stale) WriteFile(updateDir() / name, "half a file");
    WriteFile(updateDir() / "keep.part-abc123", "keep");
    // Eleven characters follow the marker where the stale names have six, so this is not taken for
    // a leftover.
    WriteFile(updateDir() / "notes.part-toolongname", "not ours");

    ASSERT_TRUE(Run());  // offline: the table serves no index
    EXPECT_EQ(m_Completions, 1);
    for (const auto& name : stale) EXPECT_FALSE(exists(name)) << name;
    EXPECT_TRUE(exists("keep.part-abc123"));
    EXPECT_TRUE(exists("notes.part-toolongname"));
}

}  // namespace
}  // namespace bv::fw::test
