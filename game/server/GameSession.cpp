/*
 * Runs one client connection, from raw bytes to replies. beginRead feeds what it reads to
 * m_Frames, which hands frames to onFrame; that picks a handler by rpc, and answers go through
 * frameOf into the m_Writes queue, which writeNext drains. Login must come before the other
 * requests, except fault requests when the server allows them, and it starts the periodic push.
 * Pending handlers hold a shared_ptr to the session, so the object outlives its removal from the
 * server until they have run.
 */
#include "GameSession.h"

#include <algorithm>
#include <chrono>

#include "GameServer.h"
#include "framework/net/wire/FrameFormat.h"
#include "game.pb.h"

namespace game {

namespace wire = bv::fw::wire;

namespace {

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Guest accounts: a short name of letters, digits, '_' and '-'.
bool validAccount(const std::string& account) {
    if (account.empty() || account.size() > 32) return false;
    // The parameter is unsigned char because isalnum is undefined for negative values, which bytes
    // above 127 become where char is signed.
    return std::all_of(account.begin(), account.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Marks a frame compressed without compressing it: its payload is already DEFLATE, or garbage.
std::string flagged(std::string frame) {
    // frameOf returns an empty string for a payload that is too large; it passes through here
    // unchanged and SendRaw drops it.
    if (frame.size() > 2) frame[2] = 1;
    return frame;
}

}  // namespace

GameSession::GameSession(GameServer& server, asio::ip::tcp::socket socket, uint32_t id)
    : m_Server(server), m_Socket(std::move(socket)), m_PushTimer(m_Socket.get_executor()),
      m_SplitTimer(m_Socket.get_executor()), m_Id(id) {
    asio::error_code ec;
    auto remote = m_Socket.remote_endpoint(ec);
    m_Peer = ec ? "?" : remote.address().to_string() + ":" + std::to_string(remote.port());
    m_Socket.set_option(asio::ip::tcp::no_delay(true), ec);
}

// Separate from the constructor because beginRead calls shared_from_this, which works only once a
// shared_ptr owns the session.
void GameSession::Start() { beginRead(); }

void GameSession::beginRead() {
    m_Socket.async_read_some(asio::buffer(m_ReadBuffer), [self = shared_from_this()](const asio::error_code& ec, size_t n) {
        if (self->m_Closed) return;
        if (ec) {
            self->Close(ec == asio::error::eof ? "client closed" : ec.message());
            return;
        }
        try {
            // TCP keeps no frame borders: a read can hold part of a frame or several. An inflate
            // failure is thrown out through Append to the catch below, which closes the session.
            self->m_Frames.Append(self->m_ReadBuffer.data(), n, [&](const wire::Frame& frame) {
                std::string payload;
                if (frame.compressed) {
                    std::string error;
                    if (!self->m_Inflater.Inflate(frame.payload, payload, &error))
                        throw wire::FrameError("rpc " + std::to_string(frame.rpc) + ": " + error);
                } else {
                    payload.assign(frame.payload);
                }
                self->onFrame(frame.rpc, payload);
            });
        } catch (const std::exception& e) {
            self->Close(std::string("bad frame: ") + e.what());
            return;
        }
        // A frame just handled may have closed the session, as a close fault does; then no further
        // read is started.
        if (!self->m_Closed) self->beginRead();
    });
}

void GameSession::onFrame(uint16_t rpc, const std::string& payload) {
    if (m_Server.options().logMessages)
        m_Server.Log("session " + std::to_string(m_Id) + " rpc " + std::to_string(rpc) + " (" + std::to_string(payload.size()) +
                     " bytes)");
    if (rpc == RPC_LOGIN) return onLogin(payload);
    // With faults off, a fault request goes on to the checks below and gets "log in first" or
    // "unknown rpc".
    if (rpc == RPC_FAULT && m_Server.options().faults) return onFault(payload);
    if (!m_LoggedIn) return sendError(rpc, "log in first");
    auto self = shared_from_this();
    switch (rpc) {
        case RPC_ECHO: {
            Echo echo;
            if (!echo.ParseFromString(payload)) return sendError(rpc, "Echo does not parse");
            Send(RPC_ECHO_REPLY, echo);
            return;
        }
        case RPC_JOIN_ROOM: {
            JoinRoom join;
            if (!join.ParseFromString(payload) || join.room().empty() || join.room().size() > 64)
                return sendError(rpc, "JoinRoom needs a room name of 1 to 64 bytes");
            m_Server.Join(self, join.room());
            return;
        }
        case RPC_ROOM_SAY: {
            RoomSay say;
            if (!say.ParseFromString(payload)) return sendError(rpc, "RoomSay does not parse");
            if (m_Room.empty()) return sendError(rpc, "join a room first");
            m_Server.Say(self, say.text());
            return;
        }
        case RPC_LEAVE_ROOM: m_Server.Leave(self); return;
        default: sendError(rpc, "unknown rpc " + std::to_string(rpc));
    }
}

void GameSession::onLogin(const std::string& payload) {
    LoginRequest request;
    LoginReply reply;
    reply.set_server_time(nowMillis());
    if (!request.ParseFromString(payload)) {
        reply.set_error("LoginRequest does not parse");
    } else if (m_LoggedIn) {
        reply.set_error("already logged in");
    } else if (!validAccount(request.account())) {
        reply.set_error("account must be 1 to 32 letters, digits, '_' or '-'");
    } else {
        m_LoggedIn = true;
        m_Nickname = "Guest_" + request.account();
        reply.set_ok(true);
        reply.set_player_id(m_Id);
        reply.set_nickname(m_Nickname);
        reply.set_push_millis(static_cast<uint32_t>(m_Server.options().push.count()));
        m_Server.Log("session " + std::to_string(m_Id) + " logged in as " + m_Nickname);
    }
    Send(RPC_LOGIN_REPLY, reply);
    // Tests the reply, not m_LoggedIn: a repeated login leaves m_LoggedIn true but ok false, and
    // must not arm the timer again.
    if (reply.ok()) schedulePush();
}

// Keeps one wait pending: the handler sends a push, then arms the next. With the default of 3000
// the first push, seq 1, comes about 3 seconds after login. Close cancels the timer, which ends
// the chain.
void GameSession::schedulePush() {
    m_PushTimer.expires_after(m_Server.options().push);
    m_PushTimer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        if (ec || self->m_Closed) return;
        Push push;
        push.set_seq(++self->m_PushSeq);
        push.set_server_time(nowMillis());
        push.set_online(static_cast<uint32_t>(self->m_Server.online()));
        push.set_text("push " + std::to_string(self->m_PushSeq));
        self->Send(RPC_PUSH, push);
        self->schedulePush();
    });
}

void GameSession::onFault(const std::string& payload) {
    Fault fault;
    if (!fault.ParseFromString(payload)) return sendError(RPC_FAULT, "Fault does not parse");
    m_Server.Log("session " + std::to_string(m_Id) + " fault " + Fault::Kind_Name(fault.kind()));
    Echo echo;
    echo.set_seq(1);
    echo.set_data(fault.data());
    // The split, two-frame and mid-frame kinds send these bytes or a part of them.
    std::string reply = frameOf(RPC_ECHO_REPLY, echo.SerializeAsString(), true);
    switch (fault.kind()) {
        case Fault::KIND_SPLIT_BYTES: splitWrite(std::make_shared<std::string>(reply), 0); return;
        case Fault::KIND_TWO_FRAMES: {
            echo.set_seq(2);
            SendRaw(reply + frameOf(RPC_ECHO_REPLY, echo.SerializeAsString(), true));
            return;
        }
        case Fault::KIND_CLOSE_MID_FRAME: {
            auto self = shared_from_this();
            // Half the frame, at least one byte: 21 bytes give 10. Close does not wait for the
            // write queue, so the 50 ms below give the half frame time to go out.
            SendRaw(reply.substr(0, std::max<size_t>(reply.size() / 2, 1)));
            // Close once the half frame is out.
            asio::post(m_Socket.get_executor(), [self] { self->m_SplitTimer.expires_after(std::chrono::milliseconds(50));
                self->m_SplitTimer.async_wait([self](const asio::error_code&) { self->Close("fault: closed mid-frame"); }); });
            return;
        }
        // The explicit length keeps the zero bytes, at which a plain literal would end.
        case Fault::KIND_SHORT_LENGTH: SendRaw(std::string("\x00\x02\x01\x00", 4)); return;
        case Fault::KIND_CORRUPT_DEFLATE: SendRaw(flagged(frameOf(RPC_ECHO_REPLY, std::string("\xff\xff\xff\xff\x00\x13", 6), false))); return;
        case Fault::KIND_OVERSIZED: {
            std::string big(fault.size(), 'x');
            std::string compressed;
            // A long run of one letter deflates to far fewer bytes, so the frame can fit while its
            // inflated size is fault.size().
            m_Deflater.Deflate(big, compressed);
            if (compressed.size() > wire::kMaxPayload) return sendError(RPC_FAULT, "size too large to compress into a frame");
            SendRaw(flagged(frameOf(RPC_ECHO_REPLY, compressed, false)));
            return;
        }
        case Fault::KIND_UNCOMPRESSED: SendRaw(frameOf(RPC_ECHO_REPLY, echo.SerializeAsString(), false)); return;
        case Fault::KIND_CLOSE: Close("fault: close"); return;
        case Fault::KIND_RESET: {
            asio::error_code ignored;
            // Linger with a zero timeout makes the close send a TCP reset and drop unsent data, so
            // it has to be set before Close.
            m_Socket.set_option(asio::socket_base::linger(true, 0), ignored);
            Close("fault: reset");
            return;
        }
        default: sendError(RPC_FAULT, "unknown fault kind");
    }
}

// Sends one byte, then calls itself through the timer: for "abc" it sends at 0, 1 and 2 and
// returns at 3. The shared_ptr keeps the bytes alive between calls.
void GameSession::splitWrite(std::shared_ptr<std::string> bytes, size_t at) {
    if (m_Closed || at >= bytes->size()) return;
    SendRaw(bytes->substr(at, 1));
    // A pause between bytes, so each reaches the client in a read of its own.
    m_SplitTimer.expires_after(std::chrono::milliseconds(2));
    m_SplitTimer.async_wait([self = shared_from_this(), bytes, at](const asio::error_code& ec) {
        if (!ec) self->splitWrite(bytes, at + 1);
    });
}

void GameSession::sendError(uint16_t rpc, const std::string& message) {
    Error error;
    error.set_rpc(rpc);
    error.set_message(message);
    Send(RPC_ERROR, error);
}

// Reserves the header, adds the payload behind it and fills in the header last, because the size
// is known only after deflating. Ten uncompressed bytes give a frame of kHeaderBytes + 10 and a
// size of 10. An empty result means the payload was over kMaxPayload and there is nothing to send.
std::string GameSession::frameOf(uint16_t rpc, const std::string& payload, bool compressed) {
    std::string frame(wire::kHeaderBytes, '\0');
    if (compressed)
        m_Deflater.Deflate(payload, frame);
    else
        frame += payload;
    size_t size = frame.size() - wire::kHeaderBytes;
    if (size > wire::kMaxPayload) {
        m_Server.Log("session " + std::to_string(m_Id) + ": rpc " + std::to_string(rpc) + " reply too large, dropped");
        return {};
    }
    wire::WriteHeader(reinterpret_cast<uint8_t*>(frame.data()), size, compressed, rpc);
    return frame;
}

void GameSession::Send(uint16_t rpc, const google::protobuf::MessageLite& message) {
    std::string frame = frameOf(rpc, message.SerializeAsString(), true);
    if (!frame.empty()) SendRaw(std::move(frame));
}

void GameSession::SendRaw(std::string bytes) {
    if (m_Closed || bytes.empty()) return;
    // push_back on a deque leaves references to its elements valid, so the buffers of a write in
    // progress still point at their strings. A new entry waits for that write's handler, since two
    // overlapping async_write calls could mix their bytes.
    m_Writes.push_back(std::move(bytes));
    if (m_Writing == 0) writeNext();
}

// Writes the whole queue in one operation. If two frames are queued while one is being written,
// done is 1, that one is erased and the next call writes the two together.
void GameSession::writeNext() {
    m_WriteBuffers.clear();
    for (const auto& w : m_Writes) m_WriteBuffers.push_back(asio::buffer(w));
    m_Writing = m_Writes.size();
    asio::async_write(m_Socket, m_WriteBuffers, [self = shared_from_this()](const asio::error_code& ec, size_t) {
        size_t done = self->m_Writing;
        self->m_Writing = 0;
        if (ec) {
            self->m_Writes.clear();
            if (!self->m_Closed) self->Close("write: " + ec.message());
            return;
        }
        self->m_Writes.erase(self->m_Writes.begin(), self->m_Writes.begin() + static_cast<std::ptrdiff_t>(done));
        if (!self->m_Writes.empty()) self->writeNext();
    });
}

// m_Closed is set first, so a second call returns at once. self keeps the session alive while
// Remove drops the server's references. m_Writes is left alone, since Asio needs the buffers until
// the write handler has run; on an error that handler clears them.
void GameSession::Close(const std::string& why) {
    if (m_Closed) return;
    m_Closed = true;
    auto self = shared_from_this();
    m_Server.Log("session " + std::to_string(m_Id) + " closed: " + why);
    asio::error_code ignored;
    m_PushTimer.cancel();
    m_SplitTimer.cancel();
    m_Socket.close(ignored);
    m_Server.Remove(self);
}

}  // namespace game
