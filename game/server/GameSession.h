/*
 * Declares the state of one connection, which lives as long as the server's set or a pending
 * handler holds a shared_ptr to it. Start begins reading, requests come in through onFrame,
 * answers leave through Send or SendRaw, and Close ends the session for good.
 */
#pragma once
// One client of the game server: reads frames, answers them, keeps its own write queue so frames
// never interleave, and its own deflate and inflate streams.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <asio.hpp>

#include "framework/net/wire/Deflater.h"
#include "framework/net/wire/FrameAssembler.h"
#include "framework/net/wire/Inflater.h"

namespace google::protobuf {
// Declared only, since Send takes a reference; including this header does not pull in protobuf.
class MessageLite;
}

namespace game {

class GameServer;

class GameSession : public std::enable_shared_from_this<GameSession> {
public:
    GameSession(GameServer& server, asio::ip::tcp::socket socket, uint32_t id);

    void Start();
    // Compressed frame of message under rpc.
    void Send(uint16_t rpc, const google::protobuf::MessageLite& message);
    void SendRaw(std::string bytes);
    void Close(const std::string& why);

    uint32_t id() const { return m_Id; }
    bool loggedIn() const { return m_LoggedIn; }
    const std::string& nickname() const { return m_Nickname; }
    const std::string& room() const { return m_Room; }
    // Changes only the session's own record. GameServer's Join and Leave call it together with
    // their change to m_Rooms.
    void setRoom(std::string room) { m_Room = std::move(room); }
    std::string peer() const { return m_Peer; }

private:
    void beginRead();
    void onFrame(uint16_t rpc, const std::string& payload);
    void onLogin(const std::string& payload);
    void onFault(const std::string& payload);
    void sendError(uint16_t rpc, const std::string& message);
    std::string frameOf(uint16_t rpc, const std::string& payload, bool compressed);
    void writeNext();
    void schedulePush();
    void splitWrite(std::shared_ptr<std::string> bytes, size_t at);

    GameServer& m_Server;
    asio::ip::tcp::socket m_Socket;
    asio::steady_timer m_PushTimer;
    // Serves both the split write and the delayed mid-frame close.
    asio::steady_timer m_SplitTimer;
    uint32_t m_Id;
    std::string m_Peer;
    bool m_LoggedIn = false;
    bool m_Closed = false;
    std::string m_Nickname;
    std::string m_Room;
    uint32_t m_PushSeq = 0;

    std::array<uint8_t, 8192> m_ReadBuffer{};
    bv::fw::wire::FrameAssembler m_Frames;
    bv::fw::wire::Deflater m_Deflater;
    bv::fw::wire::Inflater m_Inflater;

    std::deque<std::string> m_Writes;
    std::vector<asio::const_buffer> m_WriteBuffers;
    // How many entries at the front of m_Writes the current async_write covers; 0 when none is
    // running.
    size_t m_Writing = 0;
};

}  // namespace game
