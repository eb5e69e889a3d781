/*
 * Runs an X server as a child process for as long as the object lives. The constructor writes a
 * cookie file, gives the child the write end of a pipe and waits there for a display number; any
 * failure on the way leaves its reason in m_Why and m_Name empty. stop() serves both a failed
 * start and the destructor, and resets m_Pid so that a second call does nothing.
 */
#include "tests/e2e/window/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "tests/e2e/window/ChildProcess.h"

namespace bv::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr int kStartMs = 10000;

// An Xauthority field is a two-byte length, high byte first, then the bytes. An empty field is 00
// 00, and the 18-character protocol name starts with 00 12.
void PutField(std::string& out, const std::string& bytes) {
    out += char((bytes.size() >> 8) & 0xff);
    out += char(bytes.size() & 0xff);
    out += bytes;
}

// The check comes before the clock, so even a wait of 0 looks once. A successful waitpid also
// reaps the child, leaving no zombie.
bool Exited(pid_t pid, int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    do {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
    if (::access(kXvfb, X_OK) != 0) {
        m_Why = std::string(kXvfb) + " is not installed (scripts/packages/window.txt)";
        return;
    }
    // One wildcard entry (any address, any display number): the number is only known once the
    // server runs, and a cookie keeps other local users off it meanwhile.
    std::random_device random;
    for (int i = 0; i < 16; ++i) m_Cookie += char(random() & 0xff);
    std::string entry("\xff\xff", 2);
    PutField(entry, "");
    PutField(entry, "");
    PutField(entry, "MIT-MAGIC-COOKIE-1");
    PutField(entry, m_Cookie);
    m_Authority = m_Dir / "Xauthority";
    WriteFile(m_Authority, entry);

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        m_Why = "no pipe for Xvfb's display number";
        return;
    }
    const std::string log = (m_Dir / "xvfb.log").string();
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::vector<std::string> argv{kXvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                        "-auth", m_Authority.string(), "-noreset"};
    // The parent closes its own write end straight after this. If it stayed open, a server that
    // died would never show as end of file on the read end.
    const pid_t pid = SpawnChild(argv, {}, log, ready[1]);
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        m_Why = "Xvfb did not start";
        return;
    }
    m_Pid = pid;
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    // The digits may arrive in pieces, so only the newline ends the number. The short poll lets
    // the deadline be checked about every 100 ms.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{ready[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;  // it exited
        number.append(buffer, size_t(n));
    }
    ::close(ready[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The end of its log says why it gave up; the start lists display numbers already taken.
        m_Why = "Xvfb reported no display within " + std::to_string(kStartMs / 1000) +
                " s: " + text.substr(text.size() > 400 ? text.size() - 400 : 0);
        // After a timeout the child may still be running, so it is ended here and started() turns
        // false.
        stop();
        return;
    }
    m_Name = ":" + number;
}

XvfbDisplay::~XvfbDisplay() { stop(); }

void XvfbDisplay::stop() {
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGTERM);
    // SIGKILL follows only if SIGTERM had no effect in 3 s; the second wait then reaps the child.
    if (!Exited(m_Pid, 3000)) {
        ::kill(m_Pid, SIGKILL);
        Exited(m_Pid, 3000);
    }
    m_Pid = -1;
}

}  // namespace bv::test
