#pragma once
// One game-server connection of a netId chosen by the scripts. Connecting resolves the host on the
// caller's thread and connects on the I/O thread; received frames are reassembled, inflated and
// queued on the network manager's event queue with every connection event. A reconnect starts
// with an empty receive buffer.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/net/SocketLink.h"
#include "framework/net/wire/Inflater.h"

namespace bv::fw {

class ByteBuffer;
class NetIoThread;
class SocketConnection;

class SocketClient {
public:
    using DisType = bv::fw::DisType;
    static const std::string EmptyData;

    explicit SocketClient(int netId);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    int id() const { return m_Link->netId(); }

    void ConnectServer(const std::string& host, int port);
    void SendConnect(const std::string& host, int port) { ConnectServer(host, port); }
    // One frame with the compressed payload. False when nothing was sent: not connected (reported
    // as a disconnect unless the scripts closed it), or a payload that does not compress to
    // 65532 bytes.
    bool WriteData(int rpc, std::string_view data);
    bool SendData(int rpc, std::string_view data) { return WriteData(rpc, data); }
    bool SessionSendData(int rpc, std::string_view data) { return WriteData(rpc, data); }
    // The bytes behind a 2-byte little-endian length, nothing else.
    bool WriteMessage(std::string_view message);
    bool SessionSend(std::string_view message) { return WriteMessage(message); }
    // WriteMessage of the buffer's bytes; the buffer is closed afterwards.
    bool SendMessage(ByteBuffer& buffer);
    void Close();
    void OnRemove();

    bool IsConnected() const;
    bool UserClosed() const { return m_UserClosed.load(); }
    // Set when the scripts closed the connection; a new connect clears it.
    void MarkUserClosed() { m_UserClosed = true; }
    // Payloads inflating past this end the connection (the default is wire::Inflater's); for
    // connections made afterwards.
    void SetMaxInflatedSize(size_t bytes) { m_MaxInflated = bytes; }
    size_t MaxInflatedSize() const { return m_MaxInflated; }

private:
    // Closes the current connection and reports the loss as event 102 or 103.
    void OnDisconnected(DisType dis, const std::string& msg);

    std::shared_ptr<NetIoThread> m_Io;
    std::shared_ptr<SocketLink> m_Link;  // holds `client`, the current connection
    std::atomic<bool> m_UserClosed{false};
    size_t m_MaxInflated = wire::Inflater::kDefaultMaxOutput;
};

std::string_view ToString(DisType dis);

}  // namespace bv::fw
