/*
 * Downloads bodies straight into files and checks what is on disk afterwards. A test sets the
 * target with setDownloadFile, calls send, then pumps until the request is done, because the
 * transfer advances only while it is polled. Bytes are collected in a second file beside the
 * target and replace it on success, so a failed or cancelled transfer must leave the old content
 * and no extra file. Counting directory entries is how the tests detect leftovers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/WebRequest.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebPump.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// The sequence repeats after 253 bytes, which does not divide the usual power-of-two buffer sizes,
// so swapped or repeated blocks change the content. The seed shifts the values: seed 5 starts 5,
// 136, 14.
std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed) % 253);
    return s;
}

// The braces become a default-constructed iterator, which marks the end. Subdirectories count as
// one entry and are not entered, and the directory has to exist or the iterator throws.
size_t FilesIn(const fs::path& dir) { return std::distance(fs::directory_iterator(dir), {}); }

TEST(WebDownloadTest, SuccessfulDownloadReplacesTheFile) {
    test::NginxServer nginx;
    test::TempDir update;
    std::string fresh = Pattern(700000, 5);
    nginx.writeFile("Android/42/lua_game.unity3d", fresh);
    auto target = update / "assets/lua_game.unity3d";
    test::WriteFile(target, "old bytes");

    auto request = WebRequest::Get(nginx.url("Android/42/lua_game.unity3d"));
    request->setDownloadFile(target.string());
    request->send();
    ASSERT_TRUE(test::PumpUntilDone(*request));
    ASSERT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(test::ReadFile(target), fresh);
    // A body sent to a file is not kept in memory as well, so text() has nothing to return.
    EXPECT_TRUE(request->text().empty());
    EXPECT_EQ(request->downloadedBytes(), fresh.size());
    // One entry means that the temporary file has taken the target's place.
    EXPECT_EQ(FilesIn(target.parent_path()), 1u);

    // An empty file is a file too.
    nginx.writeFile("Android/42/empty.txt", "");
    auto empty = WebRequest::Get(nginx.url("Android/42/empty.txt"));
    // Neither new nor new/dir exists yet, so the request has to create the parent directories.
    empty->setDownloadFile((update / "new/dir/empty.txt").string());
    empty->send();
    ASSERT_TRUE(test::PumpUntilDone(*empty));
    ASSERT_TRUE(empty->succeeded()) << empty->error();
    // No body bytes arrive here, so creating the file cannot depend on receiving a first block.
    EXPECT_TRUE(fs::is_regular_file(update / "new/dir/empty.txt"));
    EXPECT_EQ(fs::file_size(update / "new/dir/empty.txt"), 0u);
}

TEST(WebDownloadTest, BodyDigestIsTheMd5OfWhatArrived) {
    test::NginxServer nginx;
    test::TempDir update;
    struct Case {
        const char* what;
        std::string bytes;
        std::string md5;
    } cases[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"text", "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const Case& c : cases) {
        nginx.writeFile(std::string("d/") + c.what, c.bytes);
        auto request = WebRequest::Get(nginx.url(std::string("d/") + c.what));
        request->setDownloadFile((update / c.what).string());
        // The digest is requested before send, and it works together with a file target, where the
        // body is not held in memory.
        request->setBodyDigest(true);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request)) << c.what;
        EXPECT_EQ(request->bodyMd5(), c.md5) << c.what;
    }
    // The server answers this with a 404. Whatever body comes with that answer must not be offered
    // as a digest of the wanted file.
    auto missing = WebRequest::Get(nginx.url("d/none"));
    missing->setBodyDigest(true);
    missing->send();
    ASSERT_TRUE(test::PumpUntilDone(*missing));
    EXPECT_TRUE(missing->bodyMd5().empty()) << "no digest for a failed request";
}

TEST(WebDownloadTest, FailedTransfersLeaveThePreviousFileAlone) {
    test::NginxOptions options;
    // Requests below this path are cut off partway by the server until setCutEnabled(false) is
    // called.
    options.cutLocations = {"/Android/42/cut/"};
    test::NginxServer nginx(options);
    nginx.writeFile("Android/42/cut/big.unity3d", Pattern(400000, 6));
    struct Case {
        std::string name;
        std::string url;
        WebRequestResult result;
    };
    // A transfer that breaks or never connects is a ConnectionError. An answer saying the resource
    // is absent is a ProtocolError, and a missing local file is reported the same way.
    const Case cases[] = {
        {"server closes mid-file", nginx.url("Android/42/cut/big.unity3d"), WebRequestResult::ConnectionError},
        {"not on the server", nginx.url("Android/42/none.unity3d"), WebRequestResult::ProtocolError},
        {"nobody listening", "http://127.0.0.1:1/x", WebRequestResult::ConnectionError},
        {"missing local file", "file:///nonexistent/brisvane/x", WebRequestResult::ProtocolError},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps the count of one below from being affected by an
        // earlier case.
        test::TempDir update;
        auto target = update / "big.unity3d";
        test::WriteFile(target, "previous version");
        auto request = WebRequest::Get(c.url);
        request->setDownloadFile(target.string());
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request)) << c.name;
        EXPECT_EQ(request->result(), c.result) << c.name << ": " << request->error();
        EXPECT_FALSE(request->error().empty()) << c.name;
        EXPECT_EQ(test::ReadFile(target), "previous version") << c.name;
        EXPECT_EQ(FilesIn(update.path()), 1u) << c.name << ": the temporary file is removed";
    }

    // The same location serves whole files once cutting is off.
    nginx.setCutEnabled(false);
    // This target has no previous version, so the file can only come from the complete second
    // download.
    test::TempDir update;
    auto request = WebRequest::Get(nginx.url("Android/42/cut/big.unity3d"));
    request->setDownloadFile((update / "big.unity3d").string());
    request->send();
    ASSERT_TRUE(test::PumpUntilDone(*request));
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(test::ReadFile(update / "big.unity3d"), Pattern(400000, 6));
}

TEST(WebDownloadTest, UnwritableTargetIsAnError) {
    test::NginxServer nginx;
    nginx.writeFile("a.bin", "abc");
    test::TempDir update;
    test::WriteFile(update / "blocker", "a file where a directory should be");
    auto request = WebRequest::Get(nginx.url("a.bin"));
    // The parent of the target is a regular file, so no directory can be made there. The server's
    // answer is good, which is why the result is DataProcessingError and not a network or protocol
    // failure.
    request->setDownloadFile((update / "blocker/a.bin").string());
    request->send();
    ASSERT_TRUE(test::PumpUntilDone(*request));
    EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(request->error().find("blocker"), std::string::npos) << request->error();
}

// Cancelling by abort() and by destroying the request: both stop the transfer, complete the
// operation that a frame task may still hold, and leave the old file.
TEST(WebDownloadTest, CancelMidTransferIsSafe) {
    test::NginxOptions options;
    // 2 MiB at 200 KiB per second takes about ten seconds, which leaves ample time to cancel while
    // data is still coming.
    options.limitRate = "200k";
    test::NginxServer nginx(options);
    nginx.writeFile("slow.bin", Pattern(2 << 20, 8));
    for (bool destroy : {false, true}) {
        test::TempDir update;
        auto target = update / "slow.bin";
        test::WriteFile(target, "keep me");
        auto request = WebRequest::Get(nginx.url("slow.bin"));
        request->setDownloadFile(target.string());
        // The operation is held separately so that it can still be examined after the request has
        // been destroyed.
        AsyncOperationPtr op = request->send();
        bool completed = false;
        op->onCompleted([&](AsyncOperation&) { completed = true; });
        // Waiting for the first bytes makes sure the cancel hits a running transfer with a partial
        // file on disk.
        ASSERT_TRUE(test::PumpWeb([&] { return request->downloadedBytes() > 0; }));
        // The two entries are the untouched target and the partial download.
        EXPECT_EQ(FilesIn(update.path()), 2u) << "the transfer writes beside the target";
        if (destroy) {
            request.reset();
        } else {
            request->abort();
            EXPECT_TRUE(request->isDone());
            EXPECT_EQ(request->error(), "Request aborted");
            request->abort();  // twice is harmless
        }
        // Completion and removal from the active requests happen inside abort() or the destructor,
        // since no poll has run in between.
        EXPECT_TRUE(completed);
        EXPECT_TRUE(op->isDone());
        EXPECT_EQ(WebRequest::ActiveCount(), 0u);
        // Further polls give a late event from the cancelled transfer the chance to show itself,
        // by a crash or by a change to the files.
        for (int i = 0; i < 5; ++i) WebRequest::PollAll();
        EXPECT_EQ(test::ReadFile(target), "keep me");
        EXPECT_EQ(FilesIn(update.path()), 1u);
    }
}

}  // namespace
}  // namespace bv
