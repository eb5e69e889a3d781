// A child process writes settings and is killed with SIGKILL; the parent reopens the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

// Runs body in a forked child that reports through the pipe with one byte when it wants to be
// killed, then waits there; the parent kills it with SIGKILL (after delayMicros past the byte, so
// the child may also keep writing meanwhile).
void RunChildAndKill(const std::function<void(int readyFd)>& body, useconds_t delayMicros) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        for (;;) pause();
    }
    close(fds[1]);
    char byte = 0;
    ASSERT_EQ(read(fds[0], &byte, 1), 1) << "child ended before it was ready";
    close(fds[0]);
    if (delayMicros) usleep(delayMicros);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

void SignalReady(int fd) {
    char byte = 1;
    (void)!write(fd, &byte, 1);
}

TEST(PrefsCrash, KilledAfterSaveLosesNothing) {
    test::TempDir dir;
    const std::string path = (dir / "prefs.db").string();
    RunChildAndKill(
        [&](int readyFd) {
            PrefsStore prefs(path);
            prefs.setString("Language", "Korean");
            prefs.setInt("TA_7_tutorial", 1);
            prefs.setFloat("volume", 0.25f);
            prefs.save();
            prefs.setInt("after_save", 9);
            SignalReady(readyFd);
        },
        0);
    PrefsStore prefs(path);
    ASSERT_TRUE(prefs.isPersistent());
    EXPECT_EQ(prefs.getString("Language"), "Korean");
    EXPECT_EQ(prefs.getInt("TA_7_tutorial"), 1);
    EXPECT_EQ(prefs.getFloat("volume"), 0.25f);
    // Write-through: a killed process keeps even what came after the last Save.
    EXPECT_EQ(prefs.getInt("after_save", -1), 9);
}

TEST(PrefsCrash, KilledDuringABurstLeavesAReadableUnbrokenPrefix) {
    test::TempDir dir;
    const std::string path = (dir / "prefs.db").string();
    RunChildAndKill(
        [&](int readyFd) {
            PrefsStore prefs(path);
            for (int i = 0;; ++i) {
                prefs.setInt("k" + std::to_string(i), i);
                if (i == 20) SignalReady(readyFd);
                if (i % 500 == 499) prefs.save();
            }
        },
        30000);
    PrefsStore prefs(path);
    ASSERT_TRUE(prefs.isPersistent());
    size_t n = prefs.size();
    ASSERT_GT(n, 20u);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(prefs.getInt("k" + std::to_string(i), -1), static_cast<int>(i)) << "hole at " << i;
    }
}

}  // namespace
}  // namespace bv
