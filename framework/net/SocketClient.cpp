/*
 * Carries one netId's traffic over whichever SocketConnection the shared link currently holds.
 * Connecting detaches the old connection before installing a new one, and a send goes out only if
 * the current one is connected. A send without a live connection closes what is there and queues a
 * loss event, unless the scripts closed it themselves. Connecting and closing the socket finish
 * later on the I/O thread.
 */
#include "framework/net/SocketClient.h"

#include "engine/core/Log.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/net/ByteBuffer.h"
#include "framework/net/NetEvent.h"
#include "framework/net/NetIoThread.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SocketConnection.h"

namespace bv::fw {

const std::string SocketClient::EmptyData;

std::string_view ToString(DisType dis) { return dis == DisType::Exception ? "Exception" : "Disconnect"; }

// The link is shared with each connection, which can outlive this client until the I/O thread has
// closed its socket.
SocketClient::SocketClient(int netId) : m_Io(NetIoThread::Shared()), m_Link(std::make_shared<SocketLink>(netId)) {}

SocketClient::~SocketClient() {
    // Frames a send batch still holds were sent as far as the caller knows.
    if (auto c = m_Link->Detach(nullptr)) c->Close(true);
}

bool SocketClient::IsConnected() const {
    auto c = m_Link->current();
    return c && c->connected();
}

void SocketClient::ConnectServer(const std::string& host, int port) {
    // The previous connection, if any, goes first: its receive buffer goes with it.
    if (auto old = m_Link->Detach(nullptr)) old->Close(true);
    // Cleared before the lookup: a failed lookup queues no event here, but the next send then
    // reports a disconnect.
    m_UserClosed = false;
    try {
        asio::ip::tcp::resolver resolver(m_Io->context());
        asio::error_code ec;
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec) {
            Debugger::LogError(ec.message());
            return;
        }
        if (results.empty()) {
            Debugger::LogError("host invalid");
            return;
        }
        // The first address picks the family, as the socket is made for it.
        std::vector<asio::ip::tcp::endpoint> endpoints;
        bool v6 = results.begin()->endpoint().address().is_v6();
        // Results v6, v4, v6 leave the two v6 addresses, tried in that order.
        for (const auto& r : results)
            if (r.endpoint().address().is_v6() == v6) endpoints.push_back(r.endpoint());
        auto connection = std::make_shared<SocketConnection>(m_Io->context(), m_Io->watch(), m_Link, m_MaxInflated);
        // Must precede Start: onConnect closes a socket whose connection is not the link's current
        // one.
        m_Link->SetCurrent(connection);
        connection->Start(std::move(endpoints));
    } catch (const std::exception& e) {
        Close();
        Debugger::LogError(e.what());
    }
}

bool SocketClient::WriteData(int rpc, std::string_view data) {
    auto c = m_Link->current();
    if (c && c->connected()) {
        size_t compressed = 0;
        // The limit applies after compression, so 100000 bytes pass if they deflate to 65532 or
        // fewer. A refusal leaves the connection open.
        if (!c->WriteFrame(static_cast<uint16_t>(rpc), data, compressed)) {
            Debugger::LogError("SendData " + std::to_string(id()) + ": rpc " + std::to_string(rpc) + " payload of " +
                               std::to_string(data.size()) + " bytes compresses to " + std::to_string(compressed) +
                               " bytes, more than a frame holds (65532); nothing sent");
            return false;
        }
        NetworkManager::NoteSent();
        if (AppConst::IsDebug) Log::Info("Client send data: netId=" + std::to_string(id()) + ", rpc=" + std::to_string(rpc));
        return true;
    }
    // A connection still being made also lands here, so sending before it is up abandons the
    // attempt.
    if (!m_UserClosed) {
        Debugger::LogError("client.connected " + std::to_string(id()) + " ----->>false");
        OnDisconnected(DisType::Disconnect, "disconnect");
    }
    return false;
}

bool SocketClient::WriteMessage(std::string_view message) {
    auto c = m_Link->current();
    if (c && c->connected()) {
        // Sent uncompressed, so the raw size counts: 65535 bytes pass, 65536 do not.
        if (message.size() > 0xffff) {
            Debugger::LogError("SendMessage " + std::to_string(id()) + ": " + std::to_string(message.size()) +
                               " bytes do not fit the 2-byte length; nothing sent");
            return false;
        }
        c->WriteMessage(message);
        NetworkManager::NoteSent();
        return true;
    }
    if (!m_UserClosed) {
        Debugger::LogError("client.connected " + std::to_string(id()) + "----->>false");
        OnDisconnected(DisType::Disconnect, "disconnect");
    }
    return false;
}

bool SocketClient::SendMessage(ByteBuffer& buffer) {
    // The bytes are copied into the connection's output before the buffer closes. It closes after
    // a failed send too, so a retry needs a new buffer.
    bool sent = WriteMessage(buffer.ToBytes());
    buffer.Close();
    return sent;
}

void SocketClient::OnDisconnected(DisType dis, const std::string& msg) {
    // Detached before the event is queued, so a reconnect made in response is not closed by this
    // call.
    Close();
    Debugger::LogError("Connection " + std::to_string(id()) + " was closed by the server:>" + msg + " Distype:>" +
                       std::string(ToString(dis)));
    NetworkManager::AddEvent(id(), dis == DisType::Exception ? NetEventId::Exception : NetEventId::Disconnect, 0, EmptyData);
}

// Queues no event and leaves m_UserClosed alone; without MarkUserClosed, a later send reports a
// disconnect. Closing again does nothing.
void SocketClient::Close() {
    if (auto c = m_Link->Detach(nullptr)) {
        // What was sent before the close leaves before it, batched or not.
        c->Close(true);
        Log::Info("Socket client has been closed! " + std::to_string(id()));
    }
}

void SocketClient::OnRemove() { Close(); }

}  // namespace bv::fw
