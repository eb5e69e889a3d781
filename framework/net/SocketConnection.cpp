#include "framework/net/SocketConnection.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "engine/core/Log.h"
#include "framework/core/AppConst.h"
#include "framework/net/NetEvent.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SocketLink.h"

namespace bv::fw {

namespace {

// Send and receive time-outs of 1000 ms, and no send delay: messages are small and urgent.
void tune(asio::ip::tcp::socket& socket) {
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    timeval tv{1, 0};
    int fd = socket.native_handle();
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

}  // namespace

SocketConnection::SocketConnection(asio::io_context& io, std::shared_ptr<SocketLink> link, size_t maxInflated)
    : m_Io(io), m_Socket(io), m_Link(std::move(link)), m_NetId(m_Link->netId()), m_Inflater(maxInflated) {}

void SocketConnection::Start(std::vector<asio::ip::tcp::endpoint> endpoints) {
    asio::post(m_Io, [self = shared_from_this(), endpoints = std::move(endpoints)] {
        if (self->closed()) return;
        asio::async_connect(self->m_Socket, endpoints,
                            [self](const asio::error_code& ec, const asio::ip::tcp::endpoint&) { self->onConnect(ec); });
    });
}

void SocketConnection::onConnect(const asio::error_code& ec) {
    // A client that was closed or reconnected meanwhile no longer wants this socket.
    if (closed() || !m_Link->IsCurrent(this)) {
        closeSocket();
        return;
    }
    if (ec) {
        closeSocket();
        m_Link->OnConnectFailed(this, ec.message());
        return;
    }
    tune(m_Socket);
    {
        std::lock_guard lock(m_WriteMutex);
        m_Fd = m_Socket.native_handle();
        NetworkManager::WatchSocket(m_Fd);
    }
    m_Connected.store(true, std::memory_order_release);
    m_Link->OnConnected(this);
    beginRead();
}

void SocketConnection::beginRead() {
    m_Socket.async_read_some(asio::buffer(byteBuffer),
                             [self = shared_from_this()](const asio::error_code& ec, size_t n) { self->onRead(ec, n); });
}

void SocketConnection::onRead(const asio::error_code& ec, size_t n) {
    if (closed() || !m_Link->IsCurrent(this)) return;
    if (ec == asio::error::eof || (!ec && n == 0)) {
        m_Link->OnLost(this, DisType::Disconnect, "bytesRead < 1");
        return;
    }
    if (ec) {
        m_Link->OnLost(this, DisType::Exception, ec.message());
        return;
    }
    if (!onReceive(byteBuffer.data(), n)) return;
    beginRead();
}

bool SocketConnection::onReceive(const uint8_t* bytes, size_t length) {
    std::vector<NetEvent> events;
    std::string failure;
    try {
        memStream.Append(bytes, length, [&](const wire::Frame& frame) {
            NetEvent e;
            e.netId = m_NetId;
            e.eventId = NetEventId::Message;
            e.rpc = frame.rpc;
            if (frame.compressed) {
                std::string error;
                if (!m_Inflater.Inflate(frame.payload, e.bytes, &error))
                    throw wire::FrameError("rpc " + std::to_string(frame.rpc) + ": " + error);
            } else {
                e.bytes.assign(frame.payload);
            }
            if (AppConst::IsDebug)
                Log::Info("Client receive data: netId=" + std::to_string(m_NetId) + ", rpc=" + std::to_string(frame.rpc));
            events.push_back(std::move(e));
        });
    } catch (const wire::FrameError& e) {
        failure = e.what();
    }
    // The frames before a bad one still reach the scripts, then the loss.
    if (!events.empty()) NetworkManager::AddEvents(std::move(events));
    if (failure.empty()) return true;
    m_Link->OnLost(this, DisType::Exception, failure);
    return false;
}

void SocketConnection::QueueWrite(std::string bytes) {
    std::lock_guard lock(m_WriteMutex);
    if (m_Fd < 0 || closed()) return;
    if (!m_IoWriting) {
        // Nothing queued: straight to the socket. Only what the socket does not take at once
        // waits for the I/O thread.
        ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(bytes.size())) return;
        // Errors other than a full socket come back from the asynchronous write of the rest.
        if (n > 0) bytes.erase(0, static_cast<size_t>(n));
    }
    m_Writes.push_back(std::move(bytes));
    if (!m_IoWriting) {
        m_IoWriting = true;
        asio::post(m_Io, [self = shared_from_this()] { self->writeNext(); });
    }
}

void SocketConnection::writeNext() {
    {
        std::lock_guard lock(m_WriteMutex);
        if (m_Writes.empty() || closed()) {
            m_Writes.clear();
            m_IoWriting = false;
            return;
        }
        m_InFlight.swap(m_Writes);
    }
    // Everything queued so far goes out in one gathered write.
    m_WriteBuffers.clear();
    for (const auto& w : m_InFlight) m_WriteBuffers.push_back(asio::buffer(w));
    asio::async_write(m_Socket, m_WriteBuffers, [self = shared_from_this()](const asio::error_code& ec, size_t) {
        self->m_InFlight.clear();
        if (ec) {
            {
                std::lock_guard lock(self->m_WriteMutex);
                self->m_Writes.clear();
                self->m_IoWriting = false;
            }
            if (ec != asio::error::operation_aborted && !self->closed())
                Log::Error("OnWrite " + std::to_string(self->m_NetId) + "--->>>" + ec.message());
            return;
        }
        self->writeNext();
    });
}

void SocketConnection::Close() {
    if (m_Closed.exchange(true)) return;
    m_Connected.store(false, std::memory_order_release);
    asio::post(m_Io, [self = shared_from_this()] { self->closeSocket(); });
}

void SocketConnection::closeSocket() {
    m_Connected.store(false, std::memory_order_release);
    m_Closed.store(true, std::memory_order_release);
    asio::error_code ignored;
    // No sender may use the descriptor once it is closed (or reused by another socket).
    std::lock_guard lock(m_WriteMutex);
    if (m_Fd >= 0) NetworkManager::UnwatchSocket(m_Fd);
    m_Fd = -1;
    if (m_Socket.is_open()) {
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }
    memStream.Clear();
}

}  // namespace bv::fw
