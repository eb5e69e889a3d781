#pragma once
// The sample game server: accepts on a loopback port, keeps the sessions and the rooms, and stops
// on SIGTERM or SIGINT. One thread runs everything.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <asio.hpp>

#include "ServerLog.h"

namespace game {

class GameSession;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string logPath;
    std::chrono::milliseconds push{3000};
    bool faults = false;       // obey FAULT requests
    bool logMessages = false;  // a log line per message received, not only per session event
};

class GameServer {
public:
    GameServer(asio::io_context& io, ServerOptions options, ServerLog& log);

    // Binds and starts accepting; the bound port, 0 on failure (logged).
    int Listen();
    void Stop();

    void Log(const std::string& text) { m_Log.Line(text); }
    const ServerOptions& options() const { return m_Options; }
    size_t online() const { return m_Sessions.size(); }

    void Join(const std::shared_ptr<GameSession>& session, const std::string& room);
    void Leave(const std::shared_ptr<GameSession>& session);
    void Say(const std::shared_ptr<GameSession>& session, const std::string& text);
    void Remove(const std::shared_ptr<GameSession>& session);

private:
    void accept();
    void broadcastState(const std::string& room, uint32_t joined, uint32_t left);

    asio::io_context& m_Io;
    ServerOptions m_Options;
    ServerLog& m_Log;
    asio::ip::tcp::acceptor m_Acceptor;
    asio::signal_set m_Signals;
    std::set<std::shared_ptr<GameSession>> m_Sessions;
    std::map<std::string, std::set<std::shared_ptr<GameSession>>> m_Rooms;
    uint32_t m_NextId = 1;
    bool m_Stopping = false;
};

}  // namespace game
