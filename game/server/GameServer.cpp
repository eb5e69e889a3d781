/*
 * Accepts TCP clients, keeps their sessions and groups them into rooms. accept() puts a new
 * connection into m_Sessions and starts it; from then on the session calls back into Join, Leave,
 * Say and Remove, and the server answers through the members' Send. A session sits in at most one
 * room, and its room() and the m_Rooms entry change together. The handlers run on the thread that
 * runs the io_context, so the containers carry no lock.
 */
#include "GameServer.h"

#include <csignal>

#include "GameSession.h"
#include "game.pb.h"

namespace game {

GameServer::GameServer(asio::io_context& io, ServerOptions options, ServerLog& log)
    : m_Io(io), m_Options(std::move(options)), m_Log(log), m_Acceptor(io), m_Signals(io, SIGTERM, SIGINT) {
    // The handler keeps a bare this, so the server must outlive the io_context's run. When Stop
    // cancels this wait, it ends with an error and returns at once.
    m_Signals.async_wait([this](const asio::error_code& ec, int signal) {
        if (ec) return;
        Log("signal " + std::to_string(signal) + ": stopping");
        Stop();
    });
}

int GameServer::Listen() {
    asio::error_code ec;
    auto address = asio::ip::make_address(m_Options.host, ec);
    if (ec) {
        Log("bad --host " + m_Options.host + ": " + ec.message() + " (give a numeric address)");
        return 0;
    }
    asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(m_Options.port));
    m_Acceptor.open(endpoint.protocol(), ec);
    // reuse_address has to be set before bind to count. Once ec is set the later steps are
    // skipped, so the log shows the first failure.
    if (!ec) m_Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) m_Acceptor.bind(endpoint, ec);
    if (!ec) m_Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        Log("cannot listen on " + m_Options.host + ":" + std::to_string(m_Options.port) + ": " + ec.message());
        return 0;
    }
    // Port 0 in the options lets the system pick, so the real port is read back from the socket.
    int port = m_Acceptor.local_endpoint().port();
    Log("listening on " + m_Options.host + ":" + std::to_string(port) + (m_Options.faults ? " (faults on request)" : ""));
    accept();
    return port;
}

void GameServer::accept() {
    m_Acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (ec) {
            if (!m_Stopping) Log("accept: " + ec.message());
            if (ec == asio::error::operation_aborted || m_Stopping) return;
        } else {
            auto session = std::make_shared<GameSession>(*this, std::move(socket), m_NextId++);
            m_Sessions.insert(session);
            Log("session " + std::to_string(session->id()) + " connected from " + session->peer());
            session->Start();
        }
        accept();
    });
}

void GameServer::Stop() {
    if (m_Stopping) return;
    m_Stopping = true;
    asio::error_code ignored;
    m_Acceptor.close(ignored);
    m_Signals.cancel(ignored);
    // Close calls Remove, which erases from m_Sessions; looping over a copy keeps the iterators
    // valid.
    auto sessions = m_Sessions;
    for (auto& s : sessions) s->Close("server stopping");
    m_Sessions.clear();
    m_Rooms.clear();
}

void GameServer::Remove(const std::shared_ptr<GameSession>& session) {
    Leave(session);
    m_Sessions.erase(session);
}

void GameServer::Join(const std::shared_ptr<GameSession>& session, const std::string& room) {
    if (session->room() == room) return;
    Leave(session);
    session->setRoom(room);
    m_Rooms[room].insert(session);
    Log("session " + std::to_string(session->id()) + " joined room " + room);
    // Ids start at 1, so 0 stands for nobody: session 5 joining sends joined 5 and left 0 to the
    // whole room, itself included.
    broadcastState(room, session->id(), 0);
}

void GameServer::Leave(const std::shared_ptr<GameSession>& session) {
    // A copy, because setRoom below empties the string that room() refers to.
    std::string room = session->room();
    if (room.empty()) return;
    session->setRoom("");
    auto it = m_Rooms.find(room);
    if (it == m_Rooms.end()) return;
    it->second.erase(session);
    if (it->second.empty()) {
        m_Rooms.erase(it);
        return;
    }
    broadcastState(room, 0, session->id());
}

void GameServer::Say(const std::shared_ptr<GameSession>& session, const std::string& text) {
    auto it = m_Rooms.find(session->room());
    if (it == m_Rooms.end()) return;
    RoomMessage msg;
    msg.set_room(session->room());
    msg.set_from(session->id());
    msg.set_nickname(session->nickname());
    msg.set_text(text);
    // The speaker is a member too and gets its own message back.
    for (auto& member : it->second) member->Send(RPC_ROOM_MESSAGE, msg);
}

void GameServer::broadcastState(const std::string& room, uint32_t joined, uint32_t left) {
    auto it = m_Rooms.find(room);
    if (it == m_Rooms.end()) return;
    RoomState state;
    state.set_room(room);
    state.set_joined(joined);
    state.set_left(left);
    for (auto& member : it->second) {
        Member* m = state.add_members();
        m->set_player_id(member->id());
        m->set_nickname(member->nickname());
    }
    for (auto& member : it->second) member->Send(RPC_ROOM_STATE, state);
}

}  // namespace game
