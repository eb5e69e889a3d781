#pragma once
// What a connection's I/O-thread completions may touch of their client: its netId and which
// connection is current. Shared by the client and its connections, so a completion never keeps
// the client itself alive (the client, and the I/O thread it holds, must die on its own thread).
#include <memory>
#include <mutex>
#include <string>

namespace bv::fw {

class SocketConnection;

enum class DisType { Exception = 0, Disconnect = 1 };

class SocketLink {
public:
    explicit SocketLink(int netId) : m_NetId(netId) {}

    int netId() const { return m_NetId; }
    std::shared_ptr<SocketConnection> current() const;
    bool IsCurrent(const SocketConnection* connection) const;
    void SetCurrent(std::shared_ptr<SocketConnection> connection);
    // Detaches the current connection when it is `expected` (any when null); returns it.
    std::shared_ptr<SocketConnection> Detach(const SocketConnection* expected);

    // I/O thread, from the current connection only (others are ignored).
    void OnConnected(const SocketConnection* connection);
    void OnConnectFailed(const SocketConnection* connection, const std::string& message);
    void OnLost(const SocketConnection* connection, DisType dis, const std::string& message);

private:
    int m_NetId;
    mutable std::mutex m_Mutex;
    std::shared_ptr<SocketConnection> m_Client;
};

}  // namespace bv::fw
