/*
 * Starts real nginx servers through the fixture and checks their address, files, log and shutdown.
 * The first test keeps the process id and URL beyond the server's lifetime to show that both go
 * dead, and the second runs a plain and a TLS server together.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "engine/io/WebRequest.h"
#include "tests/support/NginxServer.h"
#include "tests/support/WebPump.h"

namespace bv {
namespace {

// The update-pipeline tests lean on this fixture: it must serve its root, log what was fetched,
// and leave no process behind.
TEST(WebNginxFixtureTest, ServesItsRootAndStopsItsOwnProcess) {
    pid_t pid = -1;
    std::string url;
    {
        test::NginxServer nginx;
        pid = nginx.pid();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(nginx.baseUrl(), "http://127.0.0.1:" + std::to_string(nginx.port()) + "/");
        nginx.writeFile("Android/files.txt", "41\n");
        url = nginx.url("/Android/files.txt");
        auto request = WebRequest::Get(url);
        request->send();
        ASSERT_TRUE(test::PumpUntilDone(*request));
        EXPECT_EQ(request->text(), "41\n");
        EXPECT_NE(nginx.accessLog().find("GET /Android/files.txt"), std::string::npos) << nginx.accessLog();
    }
    // Signal 0 sends nothing and merely asks whether the process exists. An exited child that was
    // not waited for would still be found, so ESRCH means it was reaped as well.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    auto after = WebRequest::Get(url);
    after->send();
    ASSERT_TRUE(test::PumpUntilDone(*after));
    EXPECT_EQ(after->result(), WebRequestResult::ConnectionError);
}

TEST(WebNginxFixtureTest, TwoServersRunSideBySide) {
    test::NginxServer a;
    test::NginxOptions tls;
    tls.https = true;
    test::NginxServer b(tls);
    EXPECT_NE(a.port(), b.port());
    EXPECT_NE(a.rootDir(), b.rootDir());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(b.baseUrl().rfind("https://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(a.caPath().empty());
}

}  // namespace
}  // namespace bv
