/*
 * Runs the game server as a child process for as long as the object lives. The constructor forks,
 * points the child's standard output at a pipe, reads the port back through it and then closes the
 * pipe. Stop ends and reaps the child and resets m_Pid, so the destructor can call it again after
 * a test already has. The server writes its log to a file in the object's own temporary directory,
 * so log() still works once the child is gone.
 */
#include "tests/framework/net/GameServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bv::fw::test {

std::string GameServerProcess::ExecutablePath() { return BV_GAME_SERVER; }

GameServerProcess::GameServerProcess(GameServerOptions options) {
    m_LogPath = (m_Dir.path() / "server.log").string();
    std::vector<std::string> args = {ExecutablePath(), "--port", "0", "--log", m_LogPath, "--push-millis",
                                     std::to_string(options.pushMillis)};
    if (options.faults) args.push_back("--faults");
    int out[2];
    // O_CLOEXEC keeps the two pipe ends out of the executed server; dup2 does not copy the flag,
    // so descriptor 1 survives execv.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    m_Pid = pid;
    // The first line is the port; give up after 10 s.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A read may return part of the line, so pieces are gathered up to the newline. End of file
    // breaks out early; with nothing read, stoi throws and the port becomes 0.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    try {
        m_Port = std::stoi(line);
    } catch (...) {
        m_Port = 0;
    }
    if (m_Port <= 0) {
        // The destructor does not run when the constructor throws, so the child is stopped here.
        Stop();
        throw std::runtime_error("game_server did not report its port (got '" + line + "'): " + log());
    }
}

GameServerProcess::~GameServerProcess() { Stop(); }

int GameServerProcess::Stop() {
    if (m_Pid <= 0) return 0;
    ::kill(m_Pid, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // WNOHANG returns at once while the child still runs, which lets the loop keep its 5 s
        // limit.
        pid_t r = ::waitpid(m_Pid, &status, WNOHANG);
        if (r == m_Pid) break;
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            m_Pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_Pid = -1;
    // A child ended by a signal has no exit status and gives -1 too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GameServerProcess::log() const {
    std::ifstream in(m_LogPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace bv::fw::test
