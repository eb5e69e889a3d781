#pragma once
// One TCP connection of a SocketClient: the socket, its receive buffer and streams. The receive
// side and every asio call run only on the I/O thread; senders on other threads share the deflate
// stream under sendMutex. A frame goes straight to the socket when nothing is waiting to be
// written (saving the I/O thread a wake-up per message); otherwise it joins the write queue, which
// the I/O thread sends in order, so frames from two sends never interleave.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/net/Asio.h"
#include "framework/net/wire/Deflater.h"
#include "framework/net/wire/FrameAssembler.h"
#include "framework/net/wire/Inflater.h"

namespace bv::fw {

class SocketLink;

class SocketConnection : public std::enable_shared_from_this<SocketConnection> {
public:
    static constexpr size_t MAX_READ = 8192;

    SocketConnection(asio::io_context& io, std::shared_ptr<SocketLink> link, size_t maxInflated);

    // I/O thread: connects to the endpoints in order.
    void Start(std::vector<asio::ip::tcp::endpoint> endpoints);
    // Any thread: the frame joins the write queue on the I/O thread.
    void QueueWrite(std::string bytes);
    // Any thread: closes the socket on the I/O thread; later completions are ignored.
    void Close();

    bool connected() const { return m_Connected.load(std::memory_order_acquire); }
    bool closed() const { return m_Closed.load(std::memory_order_acquire); }

    // Shared by the senders of this connection.
    std::mutex sendMutex;
    wire::Deflater deflater;
    std::string outBufferStream;

private:
    void onConnect(const asio::error_code& ec);
    void beginRead();
    void onRead(const asio::error_code& ec, size_t n);
    // Frames of one read, queued for the main thread together; false once the connection is lost.
    bool onReceive(const uint8_t* bytes, size_t length);
    void writeNext();
    void closeSocket();

    asio::io_context& m_Io;
    asio::ip::tcp::socket m_Socket;
    std::shared_ptr<SocketLink> m_Link;
    int m_NetId;
    std::atomic<bool> m_Connected{false};
    std::atomic<bool> m_Closed{false};

    std::array<uint8_t, MAX_READ> byteBuffer{};
    wire::FrameAssembler memStream;
    wire::Inflater m_Inflater;
    std::string m_Inflated;

    // Guards the queue, the I/O thread's write flag and the descriptor against a close meanwhile.
    std::mutex m_WriteMutex;
    std::deque<std::string> m_Writes;
    bool m_IoWriting = false;  // the I/O thread owns the writing until the queue is empty
    int m_Fd = -1;             // open and connected, else -1
    std::deque<std::string> m_InFlight;  // I/O thread
    std::vector<asio::const_buffer> m_WriteBuffers;
};

}  // namespace bv::fw
