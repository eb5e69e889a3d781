// Body limits and deadlines against a server of our own that sends too much or too slowly.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/io/WebRequest.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebPump.h"

namespace bv {
namespace {

namespace fs = std::filesystem;
using test::HttpTestResponse;

// One server answer and the expected outcome: toFile selects a file target instead of memory, and
// ok says whether the body fits the limit.
struct LimitCase {
    const char* name;
    HttpTestResponse response;
    bool toFile;
    bool ok;
};

HttpTestResponse Body(std::string body) {
    HttpTestResponse r;
    r.body = std::move(body);
    return r;
}

TEST(WebLimitsTest, BodiesAboveTheLimitFailWithoutReachingTheDisk) {
    // This answer does not end by itself, so the request has to stop the transfer.
    HttpTestResponse endless = Body(std::string(8192, 'e'));
    endless.endless = true;
    HttpTestResponse announcesMore = Body(std::string(100, 'a'));
    // Only 100 bytes are sent, well under the limit of 1000, so the refusal has to come from the
    // announced length. Held in 32 bits, 1LL << 32 would become 0 and slip through.
    announcesMore.announceLength = 1LL << 32;
    announcesMore.sendOnly = 100;
    // The limit is inclusive: 1000 bytes pass and 1001 fail, both in memory and to a file.
    const LimitCase cases[] = {
        {"exactly the limit, in memory", Body(std::string(1000, 'x')), false, true},
        {"exactly the limit, to a file", Body(std::string(1000, 'x')), true, true},
        {"one byte more, in memory", Body(std::string(1001, 'x')), false, false},
        {"one byte more, to a file", Body(std::string(1001, 'x')), true, false},
        {"endless, to a file", endless, true, false},
        {"announces 4 GiB, in memory", announcesMore, false, false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpTestServer server([&](const test::HttpTestRequest&) { return c.response; });
        fs::path target = dir / "download.bin";
        // The directory is shared by the cases, so a file left by a successful one would spoil the
        // existence check. Removing a file that is not there is no error.
        fs::remove(target);
        auto request = WebRequest::Get(server.url("file"));
        if (c.toFile) request->setDownloadFile(target.string());
        request->setMaxBodyBytes(1000);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request));
        EXPECT_EQ(request->succeeded(), c.ok) << request->error();
        // This flag lets a caller tell an oversized body from other failures without parsing the
        // error text.
        EXPECT_EQ(request->exceededMaxBody(), !c.ok);
        if (!c.ok) {
            EXPECT_EQ(request->error(), "Body larger than 1000 bytes");
            // The count stays within the limit too, so bytes beyond it are not counted as
            // downloaded.
            EXPECT_LE(request->downloadedBytes(), 1000u);
            EXPECT_TRUE(request->text().empty() || request->text().size() <= 1000u);
        }
        if (c.toFile) {
            EXPECT_EQ(fs::exists(target), c.ok);
        }
        // Nothing partial stays beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), c.toFile && c.ok ? 1 : 0);
    }
}

TEST(WebLimitsTest, AMillisecondDeadlineEndsADrippingTransfer) {
    test::HttpTestServer server([](const test::HttpTestRequest&) {
        HttpTestResponse r = Body(std::string(4096, 'd'));
        r.dripMs = 50;
        return r;
    });
    auto request = WebRequest::Get(server.url("slow"));
    WebRequestTimeouts timeouts;
    // The deadline is a fraction of a second, so it has to be kept in milliseconds. The server
    // spaces out its data, so the deadline strikes during the body.
    timeouts.totalMilliseconds = 300;
    request->setTimeouts(timeouts);
    auto start = std::chrono::steady_clock::now();
    request->send();
    ASSERT_TRUE(test::PumpUntilDone(*request));
    EXPECT_FALSE(request->succeeded());
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    // The bound is far above 300 ms to tolerate a slow machine, while still catching a deadline
    // that is ignored.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace bv
