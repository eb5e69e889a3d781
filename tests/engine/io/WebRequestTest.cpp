/*
 * Exercises network requests against nginx and a scripted HTTP server. Get or Post builds a
 * request, options are set, send returns an operation, and polling moves the transfer along until
 * the operation completes. Results must be readable by the time the completion callbacks run, and
 * failures complete the operation as well. The tests also cover many requests in flight, callbacks
 * that create and destroy requests, certificate checks and stalled servers. ActiveCount returning
 * to 0 shows that no finished or destroyed request is still registered.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/io/WebRequest.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/WebPump.h"

namespace bv {
namespace {

// The seed tells bodies apart: seed 1 starts 1, 132, 10 and seed 2 starts 2, 133, 11, so content
// delivered to the wrong request does not match.
std::string Pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed) % 253);
    return s;
}

// A loopback port that is bound but not listening: connections to it are refused, and nobody else
// can take it while the guard lives.
class RefusingPort {
public:
    // The port is left at 0 in the address, so the system picks a free one, and getsockname then
    // reads back which. There is no listen call, which is why connections are refused. The
    // descriptor stays open until the destructor to keep the port reserved.
    RefusingPort() {
        m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_Port = ntohs(addr.sin_port);
    }
    ~RefusingPort() { ::close(m_Fd); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + path; }

private:
    int m_Fd = -1;
    int m_Port = 0;
};

TEST(WebRequestTest, GetReturnsTheBodyAndCompletesItsOperation) {
    test::NginxServer nginx;
    std::string body = Pattern(100000, 1);
    nginx.writeFile("Android/files.txt", body);
    auto request = WebRequest::Get(nginx.url("Android/files.txt"));
    auto op = request->send();
    int completions = 0;
    // The callback is attached after send and still runs, since completion waits for a later poll.
    op->onCompleted([&](AsyncOperation& done) {
        ++completions;
        EXPECT_TRUE(done.isDone());
        EXPECT_EQ(request->text().size(), body.size()) << "results are readable when the operation completes";
    });
    // The same operation comes back, so the callback attached above stays valid and runs once.
    EXPECT_EQ(request->send(), op) << "sending twice starts nothing new";
    ASSERT_TRUE(test::PumpUntilDone(*request));
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->text(), body);
    EXPECT_EQ(request->bytes().size(), body.size());
    // The lookup ignores letter case, so callers need not know how the server spells the header.
    EXPECT_EQ(request->responseHeader("content-length"), std::to_string(body.size()));
    EXPECT_EQ(completions, 1);
    // The request object is still alive here. Finishing is enough to take it off the active count.
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST(WebRequestTest, PostSendsBodyContentTypeAndHeaders) {
    test::NginxServer nginx;
    // The length of 3 is given because the literal starts with a zero byte and would otherwise
    // count as empty. The body must pass through with its zero byte and 0xFF intact.
    std::string body = std::string("{\"uid\":\"guest_1\",\"bin\":\"") + std::string("\0\x01\xff", 3) + "\"}";
    auto request = WebRequest::Post(nginx.echoUrl(), body, "application/json");
    request->setRequestHeader("X-Token", "abc");
    // Capturing covers just the refused header, and it has to start before the call to catch the
    // warning.
    auto log = LogCapture::Start();
    request->setRequestHeader("X-Bad", "v\r\nX-Injected: 1");  // refused: would add a header
    EXPECT_TRUE(log->contains(LogType::Warning, "X-Bad"));
    log->stop();
    request->send();
    ASSERT_TRUE(test::PumpUntilDone(*request));
    ASSERT_TRUE(request->succeeded()) << request->error() << "\n" << nginx.errorLog();
    EXPECT_EQ(request->text(), body);
    EXPECT_EQ(request->responseHeader("X-Echo-Method"), "POST");
    EXPECT_EQ(request->responseHeader("X-Echo-Content-Type"), "application/json");
    // The echo server returns the request's headers in its response, so a response header here
    // shows what was really sent.
    EXPECT_EQ(request->responseHeader("x-token"), "abc");
    // The header is dropped as a whole. Neither the injected line nor a shortened X-Bad reaches
    // the server.
    EXPECT_EQ(request->responseHeader("x-injected"), "");
    EXPECT_EQ(request->responseHeader("x-bad"), "");

    // A large body goes out without waiting for "100 Continue".
    std::string large = Pattern(3 << 20, 9);
    auto big = WebRequest::Post(nginx.echoUrl(), large, "application/octet-stream");
    big->send();
    ASSERT_TRUE(test::PumpUntilDone(*big));
    ASSERT_TRUE(big->succeeded()) << big->error();
    EXPECT_EQ(big->text(), large);
}

TEST(WebRequestTest, FailuresCarryTheirCodeAndErrorText) {
    test::NginxServer nginx;
    RefusingPort refused;
    // The redirect points at a local file. Following it would let a server make the client read
    // its own disk, so the request must stop there.
    test::HttpTestServer toFile([](const test::HttpTestRequest&) {
        test::HttpTestResponse r;
        r.status = 302;
        r.reason = "Found";
        r.headers.emplace_back("Location", "file:///etc/hostname");
        return r;
    });
    struct Case {
        std::string name;
        std::string url;
        WebRequestResult result;
        long code;
        std::string errorMentions;
    };
    // Code 0 means that no HTTP answer arrived. The redirect case keeps its 302 but still counts
    // as a ConnectionError, because the target was never fetched. An unknown scheme does not throw
    // from Get and fails through the same result fields.
    const Case cases[] = {
        {"missing file", nginx.url("Android/41/none.unity3d"), WebRequestResult::ProtocolError, 404, "404"},
        {"nobody listening", refused.url("files.txt"), WebRequestResult::ConnectionError, 0, ""},
        {"redirect off the network", toFile.url("x"), WebRequestResult::ConnectionError, 302, ""},
        {"unknown scheme", "gopher://127.0.0.1/x", WebRequestResult::ConnectionError, 0, "gopher"},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.url);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request)) << c.name;
        EXPECT_EQ(request->result(), c.result) << c.name << ": " << request->error();
        EXPECT_EQ(request->responseCode(), c.code) << c.name;
        EXPECT_FALSE(request->error().empty()) << c.name;
        EXPECT_NE(request->error().find(c.errorMentions), std::string::npos) << c.name << ": " << request->error();
        EXPECT_FALSE(request->succeeded()) << c.name;
        // Failures complete the operation too, so code waiting on it does not hang.
        EXPECT_TRUE(request->operation()->isDone()) << c.name;
    }
}

TEST(WebRequestTest, HttpsVerifiesTheServerCertificate) {
    test::NginxOptions options;
    options.https = true;
    test::NginxServer nginx(options);
    nginx.writeFile("files.txt", "41\n");
    ASSERT_FALSE(nginx.caPath().empty());

    auto trusted = WebRequest::Get(nginx.url("files.txt"));
    // The test server's certificate is signed by a private CA, so this bundle has to be set before
    // send for the handshake to succeed.
    trusted->setCaBundle(nginx.caPath());
    trusted->send();
    ASSERT_TRUE(test::PumpUntilDone(*trusted));
    EXPECT_TRUE(trusted->succeeded()) << trusted->error();
    EXPECT_EQ(trusted->text(), "41\n");

    // The system's CAs do not know the test CA.
    auto untrusted = WebRequest::Get(nginx.url("files.txt"));
    untrusted->send();
    ASSERT_TRUE(test::PumpUntilDone(*untrusted));
    // The connection fails during the handshake, before any HTTP exchange, so there is no body and
    // the error speaks of the certificate.
    EXPECT_EQ(untrusted->result(), WebRequestResult::ConnectionError);
    EXPECT_NE(untrusted->error().find("certificate"), std::string::npos) << untrusted->error();
    EXPECT_TRUE(untrusted->text().empty());

}

TEST(WebRequestTest, ProgressGrowsToOneWhileASlowDownloadRuns) {
    test::NginxOptions options;
    // nginx sends in one-second bursts of the rate, so half the file comes at once.
    options.limitRate = "256k";
    test::NginxServer nginx(options);
    // 512 KiB at 256 KiB per second keeps the transfer running long enough for many polls.
    std::string body = Pattern(512 << 10, 2);
    nginx.writeFile("big.bin", body);
    auto request = WebRequest::Get(nginx.url("big.bin"));
    auto op = request->send();
    std::vector<float> seen;
    ASSERT_TRUE(test::PumpWeb([&] {
        // Sampling comes before the isDone test, so the value at completion is part of the
        // sequence.
        seen.push_back(request->progress());
        return request->isDone();
    }));
    ASSERT_TRUE(request->succeeded()) << request->error();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The range leaves out the start and the finish. With half the file delivered, progress rests
    // near 0.5, and polls during that pause supply the samples.
    long partial = std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.2f && p < 0.95f; });
    EXPECT_GT(partial, 3) << "a rate-limited download reports progress on its way";
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST(WebRequestTest, ManyConcurrentRequestsCompleteOverPolledFrames) {
    test::NginxServer nginx;
    constexpr int kCount = 60;
    // Sizes run from 20000 to 78823 bytes and the seed is the index, so no two files share size
    // and content, and a body given to the wrong request is noticed.
    for (int i = 0; i < kCount; ++i) nginx.writeFile("Android/41/f" + std::to_string(i), Pattern(20000 + i * 997, i));
    std::vector<std::unique_ptr<WebRequest>> requests;
    int completed = 0;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(WebRequest::Get(nginx.url("Android/41/f" + std::to_string(i))));
        requests.back()->send()->onCompleted([&](AsyncOperation&) { ++completed; });
    }
    // A request counts as active from send onwards, before any poll has run.
    EXPECT_EQ(WebRequest::ActiveCount(), static_cast<size_t>(kCount));
    int frames = 0;
    // The counter is raised by the callbacks, so the wait ends only once 60 completions have been
    // reported.
    ASSERT_TRUE(test::PumpWeb([&] { return completed == kCount; }, 30, &frames));
    EXPECT_GT(frames, 1);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(requests[i]->succeeded()) << i << ": " << requests[i]->error();
        EXPECT_EQ(requests[i]->text(), Pattern(20000 + i * 997, i)) << i;
    }
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST(WebRequestTest, CompletionCallbacksMayStartAndDestroyRequests) {
    test::NginxServer nginx;
    nginx.writeFile("a", "first");
    nginx.writeFile("b", "second");
    auto first = WebRequest::Get(nginx.url("a"));
    auto doomed = WebRequest::Get(nginx.url("a"));
    std::unique_ptr<WebRequest> chained;
    // The callback runs inside a poll, so it changes the set of requests while that poll is
    // working through it. The poll must not touch doomed after it is gone, and it must accept the
    // new request.
    first->send()->onCompleted([&](AsyncOperation&) {
        doomed.reset();  // another request that may have finished in the same poll
        chained = WebRequest::Get(nginx.url("b"));
        chained->send();
    });
    doomed->send();
    // The chained pointer stays null until the callback has run, so it is tested first.
    ASSERT_TRUE(test::PumpWeb([&] { return chained && chained->isDone(); }));
    EXPECT_EQ(first->text(), "first");
    EXPECT_EQ(chained->text(), "second");
    // The count includes doomed, which was destroyed without anyone waiting for it.
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

TEST(WebRequestTest, StalledServerIsAbandonedAfterTheLowSpeedTime) {
    test::HttpTestServer stalling([](const test::HttpTestRequest&) {
        test::HttpTestResponse r;
        r.body = Pattern(100000, 4);
        // The server sends none of its body and holds the connection for 20 seconds, so the
        // connection looks alive but delivers nothing.
        r.sendOnly = 0;
        r.stallMs = 20000;
        return r;
    });
    auto request = WebRequest::Get(stalling.url("files.txt"));
    WebRequestTimeouts timeouts;
    // Together these give up on a transfer that stays below 1 byte per second for 1 second.
    timeouts.lowSpeedBytes = 1;
    timeouts.lowSpeedSeconds = 1;
    request->setTimeouts(timeouts);
    request->send();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(test::PumpUntilDone(*request, 15));
    // Ten seconds is half the server's stall, so finishing sooner proves that the client gave up
    // by itself and did not just wait for the server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
    EXPECT_FALSE(request->error().empty());
}

}  // namespace
}  // namespace bv
