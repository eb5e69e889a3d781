#include "framework/net/SocketConnection.h"

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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

SocketConnection::SocketConnection(asio::io_context& io, SocketWatch& watch, std::shared_ptr<SocketLink> link,
                                   size_t maxInflated)
    : m_Io(io), m_Watch(watch), m_Socket(io), m_Link(std::move(link)), m_NetId(m_Link->netId()), m_Inflater(maxInflated) {}

SocketConnection::~SocketConnection() {
    if (m_Own >= 0) ::close(m_Own);
}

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
    // From here the descriptor is ours: asio's watch of it would wake the I/O thread for every
    // reply, even one a waiting thread reads.
    asio::error_code released;
    const int fd = m_Socket.release(released);
    if (released) {
        closeSocket();
        m_Link->OnConnectFailed(this, released.message());
        return;
    }
    m_Own = fd;
    m_WatchKey = m_Watch.Add(shared_from_this(), fd);
    {
        std::lock_guard lock(m_WriteMutex);
        m_Fd = fd;
    }
    m_Connected.store(true, std::memory_order_release);
    m_Link->OnConnected(this);
    {
        // Only now may anyone read: the scripts hear of the connection before its first message.
        // (The watch reports on this thread, so it cannot read before this either.)
        std::lock_guard lock(m_ReadMutex);
        m_ReadFd = fd;
        m_ReadFdHint.store(m_ReadFd, std::memory_order_release);
    }
}

void SocketConnection::OnReadableIo() {
    if (closed() || !m_Link->IsCurrent(this)) {
        // A level-triggered watch would report it again and again: out of the watch until closed.
        m_Watch.Remove(m_WatchKey);
        return;
    }
    Loss loss;
    {
        std::lock_guard lock(m_ReadMutex);
        loss = readLocked(true);
        if (m_ReadEnded || m_ReadFd < 0) m_Watch.Remove(m_WatchKey);
    }
    if (loss.lost) m_Link->OnLost(this, loss.dis, loss.why);
}

void SocketConnection::ReadNow() {
    Loss loss;
    {
        std::unique_lock lock(m_ReadMutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        loss = readLocked(false);
        if (m_ReadEnded) m_Watch.Remove(m_WatchKey);
    }
    if (loss.lost && m_Link->IsCurrent(this)) m_Link->OnLost(this, loss.dis, loss.why);
}

SocketConnection::Loss SocketConnection::readLocked(bool drain) {
    Loss loss;
    while (m_ReadFd >= 0 && !m_ReadEnded && !closed()) {
        ssize_t n = ::recv(m_ReadFd, byteBuffer.data(), byteBuffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            // The end stays readable: nobody may keep waking for it.
            m_ReadEnded = true;
            m_ReadFdHint.store(-1, std::memory_order_release);
            loss.lost = true;
            loss.dis = n == 0 ? DisType::Disconnect : DisType::Exception;
            loss.why = n == 0 ? "bytesRead < 1" : asio::error_code(errno, asio::system_category()).message();
            break;
        }
        std::string failure = onReceive(byteBuffer.data(), static_cast<size_t>(n));
        if (!failure.empty()) {
            m_ReadEnded = true;
            m_ReadFdHint.store(-1, std::memory_order_release);
            loss.lost = true;
            loss.why = std::move(failure);
            break;
        }
        // A short read of a stream socket took all there was.
        if (!drain || static_cast<size_t>(n) < byteBuffer.size()) break;
    }
    return loss;
}

std::string SocketConnection::onReceive(const uint8_t* bytes, size_t length) {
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
    return failure;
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
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        failWriteLocked(asio::error_code(errno, asio::system_category()));
        return;
    }
    m_Watch.SetWriteWanted(m_WatchKey, true);
}

void SocketConnection::failWriteLocked(const asio::error_code& ec) {
    outBufferStream.clear();
    m_Writing.clear();
    m_WritingFrom = 0;
    m_IoWriting = false;
    m_Watch.SetWriteWanted(m_WatchKey, false);
    if (!closed()) Log::Error("OnWrite " + std::to_string(m_NetId) + "--->>>" + ec.message());
}

void SocketConnection::OnWritable() {
    std::lock_guard lock(m_WriteMutex);
    if (closed() || m_Fd < 0) {
        m_Watch.SetWriteWanted(m_WatchKey, false);
        return;
    }
    while (m_IoWriting) {
        if (m_WritingFrom >= m_Writing.size()) {
            m_Writing.clear();
            m_WritingFrom = 0;
            if (outBufferStream.empty()) {
                m_IoWriting = false;
                m_Watch.SetWriteWanted(m_WatchKey, false);
                return;
            }
            // Everything composed meanwhile goes out in one write.
            m_Writing.swap(outBufferStream);
        }
        ssize_t n = ::send(m_Fd, m_Writing.data() + m_WritingFrom, m_Writing.size() - m_WritingFrom,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // told again when it takes more
        if (n < 0) {
            failWriteLocked(asio::error_code(errno, asio::system_category()));
            return;
        }
        m_WritingFrom += static_cast<size_t>(n);
    }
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
    m_Watch.Remove(m_WatchKey);
    // No reader or sender may use the descriptor once it is closed (or reused by another socket).
    std::lock_guard readLock(m_ReadMutex);
    m_ReadFd = -1;
    m_ReadFdHint.store(-1, std::memory_order_release);
    memStream.Clear();
    std::lock_guard lock(m_WriteMutex);
    m_Fd = -1;
    outBufferStream.clear();
    m_Writing.clear();
    m_IoWriting = false;
    if (m_Own >= 0) {
        ::shutdown(m_Own, SHUT_RDWR);
        ::close(m_Own);
        m_Own = -1;
    }
    if (m_Socket.is_open()) {
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }
}

}  // namespace bv::fw
