// Download checks against an expected body, transfers on reused handles, and what an idle poll
// may finish.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/io/WebRequest.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebPump.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

size_t FilesIn(const fs::path& dir) { return std::distance(fs::directory_iterator(dir), {}); }

// The body is checked against the size and MD5 it must have before the file replaces its target.
TEST(WebExpectedBodyTest, OnlyTheExpectedBodyReplacesTheTarget) {
    test::NginxServer nginx;
    test::TempDir dir;
    const std::string body = "The quick brown fox jumps over the lazy dog";
    const std::string md5 = "9e107d9d372bb6826bd81d3542a419d6";
    nginx.writeFile("f.bin", body);
    struct Case {
        const char* what;
        uint64_t size;
        std::string md5;
        bool ok;
        const char* error;
    } cases[] = {
        {"the right body", body.size(), md5, true, ""},
        {"upper-case digits", body.size(), "9E107D9D372BB6826BD81D3542A419D6", true, ""},
        {"a shorter size", body.size() - 1, md5, false, "bytes, expected"},
        {"a longer size", body.size() + 1, md5, false, "bytes, expected"},
        {"another MD5", body.size(), "00000000000000000000000000000000", false, "MD5 9e107d9d"},
        {"an empty MD5", body.size(), "", false, "MD5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / "sub" / "f.bin";
        fs::create_directories(target.parent_path());
        test::WriteFile(target, "previous");
        auto request = WebRequest::Get(nginx.url("f.bin"));
        request->setDownloadFile(target.string());
        request->setExpectedBody(c.size, c.md5);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request));
        EXPECT_EQ(request->succeeded(), c.ok) << request->error();
        EXPECT_EQ(request->bodyMismatch(), !c.ok);
        EXPECT_EQ(test::ReadFile(target), c.ok ? body : "previous");
        EXPECT_EQ(FilesIn(target.parent_path()), 1u) << "no temporary file is left";
        if (c.ok) {
            EXPECT_EQ(request->committedFileSize(), static_cast<int64_t>(body.size()));
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(request->committedFileMtimeNs(), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        } else {
            EXPECT_NE(request->error().find("Body does not match"), std::string::npos) << request->error();
            EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
            EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
            EXPECT_EQ(request->committedFileSize(), -1);
        }
    }
}

// Handles go back to a pool after each transfer: what one request set (method, body, headers,
// limits, deadlines) must not follow the handle into the next.
TEST(WebReuseTest, AReusedTransferCarriesNothingOfTheOneBefore) {
    test::NginxServer nginx;
    test::TempDir dir;
    const std::string big(200000, 'b');
    nginx.writeFile("big.bin", big);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto post = WebRequest::Post(nginx.echoUrl(), "posted", "application/json");
        post->setRequestHeader("X-Token", "abc");
        post->setMaxBodyBytes(10);
        post->send();
        auto limited = WebRequest::Get(nginx.url("big.bin"));
        limited->setMaxBodyBytes(100);
        limited->send();
        ASSERT_TRUE(test::PumpWeb([&] { return post->isDone() && limited->isDone(); }));
        EXPECT_TRUE(post->succeeded()) << post->error();
        EXPECT_TRUE(limited->exceededMaxBody());
        post.reset();
        limited.reset();

        // Same handles again: a plain GET with no limit, no body and no header.
        auto get = WebRequest::Get(nginx.echoUrl());
        auto file = WebRequest::Get(nginx.url("big.bin"));
        file->setDownloadFile((dir / "big.bin").string());
        get->send();
        file->send();
        ASSERT_TRUE(test::PumpWeb([&] { return get->isDone() && file->isDone(); }));
        ASSERT_TRUE(get->succeeded()) << get->error();
        EXPECT_EQ(get->responseHeader("X-Echo-Method"), "GET");
        EXPECT_EQ(get->responseHeader("x-token"), "");
        EXPECT_EQ(get->text(), "");
        ASSERT_TRUE(file->succeeded()) << file->error();
        EXPECT_EQ(test::ReadFile(dir / "big.bin"), big);
    }
}

// An idle poll (the time a frame loop would sleep) finishes only the requests that allow it;
// every other outcome waits for the frame's poll, network and local alike.
TEST(WebIdlePollTest, OnlyRequestsThatAllowItFinishBetweenFrames) {
    test::NginxServer nginx;
    test::TempDir dir;
    nginx.writeFile("a.txt", "aaa");
    test::WriteFile(dir / "local.txt", "local");
    auto idleNet = WebRequest::Get(nginx.url("a.txt"));
    auto frameNet = WebRequest::Get(nginx.url("a.txt"));
    auto idleLocal = WebRequest::Get("file://" + (dir / "local.txt").string());
    auto frameLocal = WebRequest::Get("file://" + (dir / "local.txt").string());
    idleNet->setFinishWhileIdle(true);
    idleLocal->setFinishWhileIdle(true);
    for (auto* r : {idleNet.get(), frameNet.get(), idleLocal.get(), frameLocal.get()}) r->send();

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(idleNet->isDone() && idleLocal->isDone()) && std::chrono::steady_clock::now() < deadline) {
        WebRequest::PollIdle();
        WebRequest::WaitForActivity(5, true);
    }
    ASSERT_TRUE(idleNet->succeeded()) << idleNet->error();
    ASSERT_TRUE(idleLocal->succeeded()) << idleLocal->error();
    EXPECT_EQ(idleNet->text(), "aaa");
    EXPECT_EQ(idleLocal->text(), "local");
    // Give the other transfer time to arrive: still not finished outside a frame.
    for (int i = 0; i < 20; ++i) {
        WebRequest::PollIdle();
        WebRequest::WaitForActivity(2, true);
    }
    EXPECT_FALSE(frameNet->isDone());
    EXPECT_FALSE(frameLocal->isDone());
    ASSERT_TRUE(test::PumpWeb([&] { return frameNet->isDone() && frameLocal->isDone(); }));
    EXPECT_EQ(frameNet->text(), "aaa");
    EXPECT_EQ(frameLocal->text(), "local");
}

}  // namespace
}  // namespace bv
