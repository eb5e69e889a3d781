#pragma once
// The sample game server (game/server) as a child process on a free loopback port: started with
// --port 0, its port read from the first line it prints, stopped by SIGTERM to its pid.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace bv::fw::test {

struct GameServerOptions {
    bool faults = false;
    int pushMillis = 3000;
};

class GameServerProcess {
public:
    explicit GameServerProcess(GameServerOptions options = {});
    ~GameServerProcess();
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    int port() const { return m_Port; }
    pid_t pid() const { return m_Pid; }
    // What the server logged so far.
    std::string log() const;
    // SIGTERM and wait; the exit status (-1 when it had to be killed).
    int Stop();

    static std::string ExecutablePath();

private:
    bv::test::TempDir m_Dir{"bv-game-server"};
    std::string m_LogPath;
    pid_t m_Pid = -1;
    int m_Port = 0;
};

}  // namespace bv::fw::test
