#include "framework/net/SocketConnection.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "engine/core/Log.h"
#include "framework/core/AppConst.h"
#include "framework/net/NetEvent.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SendBatch.h"
#include "framework/net/SocketLink.h"
#include "framework/net/wire/FrameFormat.h"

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
    std::string failure;
    try {
        memStream.Append(bytes, length, [&](const wire::Frame& frame) {
            NetEvent& e = m_Received.emplace_back();
            if (!m_SpareBytes.empty()) {
                e.bytes = std::move(m_SpareBytes.back());
                m_SpareBytes.pop_back();
            }
            e.netId = m_NetId;
            e.eventId = NetEventId::Message;
            e.rpc = frame.rpc;
            if (frame.compressed) {
                std::string error;
                if (!m_Inflater.Inflate(frame.payload, e.bytes, &error)) {
                    m_Received.pop_back();
                    throw wire::FrameError("rpc " + std::to_string(frame.rpc) + ": " + error);
                }
            } else {
                e.bytes.assign(frame.payload);
            }
            if (AppConst::IsDebug)
                Log::Info("Client receive data: netId=" + std::to_string(m_NetId) + ", rpc=" + std::to_string(frame.rpc));
        });
    } catch (const wire::FrameError& e) {
        failure = e.what();
    }
    // The frames before a bad one still reach the scripts, then the loss.
    if (!m_Received.empty()) NetworkManager::AddEvents(m_Received, &m_SpareBytes);
    if (failure.empty()) return true;
    m_Link->OnLost(this, DisType::Exception, failure);
    return false;
}

bool SocketConnection::WriteFrame(uint16_t rpc, std::string_view data, size_t& compressedSize) {
    std::lock_guard lock(m_WriteMutex);
    compressedSize = 0;
    if (m_Fd < 0 || closed()) return true;
    const size_t start = outBufferStream.size();
    outBufferStream.resize(start + wire::kHeaderBytes);
    try {
        m_Deflater.Deflate(data, outBufferStream);
    } catch (...) {
        outBufferStream.resize(start);
        throw;
    }
    compressedSize = outBufferStream.size() - start - wire::kHeaderBytes;
    if (compressedSize > wire::kMaxPayload) {
        outBufferStream.resize(start);
        return false;
    }
    wire::WriteHeader(reinterpret_cast<uint8_t*>(outBufferStream.data() + start), compressedSize, true, rpc);
    wroteLocked(start == 0);
    return true;
}

void SocketConnection::WriteMessage(std::string_view message) {
    std::lock_guard lock(m_WriteMutex);
    if (m_Fd < 0 || closed()) return;
    const bool firstHeld = outBufferStream.empty();
    outBufferStream.push_back(static_cast<char>(message.size() & 0xff));
    outBufferStream.push_back(static_cast<char>((message.size() >> 8) & 0xff));
    outBufferStream.append(message);
    wroteLocked(firstHeld);
}

void SocketConnection::wroteLocked(bool firstHeld) {
    if (!SendBatch::IsOpen() || !SendBatch::Enlist(shared_from_this())) {
        flushLocked();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (firstHeld) {
        m_HeldSince = now;
        return;
    }
    // A burst leaves in groups: the server works on the first frames while the rest are made.
    if (outBufferStream.size() >= kFlushBytes || now - m_HeldSince >= kMaxHold) flushLocked();
}

void SocketConnection::Flush() {
    std::lock_guard lock(m_WriteMutex);
    flushLocked();
}

void SocketConnection::flushLocked() {
    // While the I/O thread writes, the output waits for it: it takes the output next.
    if (m_IoWriting || outBufferStream.empty() || m_Fd < 0) return;
    ssize_t n = ::send(m_Fd, outBufferStream.data(), outBufferStream.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(outBufferStream.size())) {
        outBufferStream.clear();
        return;
    }
    // Errors other than a full socket come back from the asynchronous write of the rest.
    m_Writing.swap(outBufferStream);
    outBufferStream.clear();
    m_WritingFrom = n > 0 ? static_cast<size_t>(n) : 0;
    m_IoWriting = true;
    asio::post(m_Io, [self = shared_from_this()] { self->writeNext(); });
}

void SocketConnection::writeNext() {
    {
        std::lock_guard lock(m_WriteMutex);
        if (closed()) {
            outBufferStream.clear();
            m_Writing.clear();
            m_IoWriting = false;
            return;
        }
        if (m_WritingFrom >= m_Writing.size()) {
            m_Writing.clear();
            m_WritingFrom = 0;
            if (outBufferStream.empty()) {
                m_IoWriting = false;
                return;
            }
            // Everything composed meanwhile goes out in one write.
            m_Writing.swap(outBufferStream);
        }
    }
    asio::async_write(m_Socket, asio::buffer(m_Writing.data() + m_WritingFrom, m_Writing.size() - m_WritingFrom),
                      [self = shared_from_this()](const asio::error_code& ec, size_t) {
                          if (ec) {
                              {
                                  std::lock_guard lock(self->m_WriteMutex);
                                  self->outBufferStream.clear();
                                  self->m_Writing.clear();
                                  self->m_WritingFrom = 0;
                                  self->m_IoWriting = false;
                              }
                              if (ec != asio::error::operation_aborted && !self->closed())
                                  Log::Error("OnWrite " + std::to_string(self->m_NetId) + "--->>>" + ec.message());
                              return;
                          }
                          self->m_WritingFrom = self->m_Writing.size();
                          self->writeNext();
                      });
}

void SocketConnection::Close(bool sendHeld) {
    if (sendHeld) Flush();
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
    m_Fd = -1;
    outBufferStream.clear();
    if (m_Socket.is_open()) {
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }
    memStream.Clear();
}

}  // namespace bv::fw
