/*
 * Turns what a connection reports from the I/O thread into events queued under one netId, provided
 * that connection is still the current one. A failed or lost connection is first taken out of
 * m_Client under the mutex; the caller that gets it closes it and queues the event, while a
 * repeated report finds nothing and ends there. SetCurrent must therefore install a connection
 * before its completions run, or they are dropped.
 */
#include "framework/net/SocketLink.h"

#include "engine/core/Log.h"
#include "framework/core/Debugger.h"
#include "framework/net/NetEvent.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SocketClient.h"
#include "framework/net/SocketConnection.h"

namespace bv::fw {

std::shared_ptr<SocketConnection> SocketLink::current() const {
    std::lock_guard lock(m_Mutex);
    return m_Client;
}

bool SocketLink::IsCurrent(const SocketConnection* connection) const {
    std::lock_guard lock(m_Mutex);
    return m_Client.get() == connection;
}

void SocketLink::SetCurrent(std::shared_ptr<SocketConnection> connection) {
    std::lock_guard lock(m_Mutex);
    m_Client = std::move(connection);
}

std::shared_ptr<SocketConnection> SocketLink::Detach(const SocketConnection* expected) {
    std::lock_guard lock(m_Mutex);
    // Null skips the comparison; otherwise a late report from a replaced connection leaves the new
    // one in place.
    if (expected && m_Client.get() != expected) return nullptr;
    return std::move(m_Client);
}

void SocketLink::OnConnected(const SocketConnection* connection) {
    if (!IsCurrent(connection)) return;
    NetworkManager::AddEvent(m_NetId, NetEventId::Connect, 0, SocketClient::EmptyData);
}

void SocketLink::OnConnectFailed(const SocketConnection* connection, const std::string& message) {
    auto c = Detach(connection);
    if (!c) return;
    // Detach has released the mutex by now, so Close may reach this link again without deadlock.
    c->Close();
    Debugger::LogError("Connect " + std::to_string(m_NetId) + " failed: " + message);
    NetworkManager::AddEvent(m_NetId, NetEventId::ConnectError, 0, SocketClient::EmptyData);
}

void SocketLink::OnLost(const SocketConnection* connection, DisType dis, const std::string& message) {
    auto c = Detach(connection);
    if (!c) return;
    c->Close();
    Log::Info("Socket client has been closed! " + std::to_string(m_NetId));
    // Logged first: by the time the scripts hear of the loss, the reason is in the log.
    Debugger::LogError("Connection " + std::to_string(m_NetId) + " was closed by the server:>" + message + " Distype:>" +
                       std::string(ToString(dis)));
    NetworkManager::AddEvent(m_NetId, dis == DisType::Exception ? NetEventId::Exception : NetEventId::Disconnect, 0,
                             SocketClient::EmptyData);
}

}  // namespace bv::fw
