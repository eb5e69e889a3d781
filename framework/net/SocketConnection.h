#pragma once
// One TCP connection of a SocketClient: the socket, its receive buffer and streams. asio makes the
// connection; once connected, the socket is watched by the I/O thread's SocketWatch. Reads happen
// under the stream's read lock, by the I/O thread when the socket turns readable, or by a thread
// waiting for the network (ReadNow), which takes the socket out of the I/O thread's watch
// meanwhile: a waiting loop then takes its reply straight from the socket and no second thread
// wakes for it. Whoever holds the lock reads, reassembles and queues whole, so frames keep their
// order. Senders on any thread compose frames straight into one output buffer under the write
// lock (deflate stream included). The buffer goes to the socket with one non-blocking send when
// nothing else is being written (a wake-up of the I/O thread costs more than the send): at once,
// or for the later frames of a send batch in groups (SendBatch). What the socket does not take,
// the I/O thread writes when the socket takes more, and later frames wait behind it. So frames
// never interleave and leave in the order they were composed.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/Asio.h"
#include "framework/net/NetEvent.h"
#include "framework/net/SocketLink.h"
#include "framework/net/SocketWatch.h"
#include "framework/net/wire/Deflater.h"
#include "framework/net/wire/FrameAssembler.h"
#include "framework/net/wire/Inflater.h"

namespace bv::fw {

class SocketConnection : public std::enable_shared_from_this<SocketConnection> {
public:
    static constexpr size_t MAX_READ = 8192;

    SocketConnection(asio::io_context& io, SocketWatch& watch, std::shared_ptr<SocketLink> link, size_t maxInflated);
    // Closes a descriptor that closeSocket never reached (the I/O thread stopped first); the
    // watch may be gone by then, and its epoll set with it.
    ~SocketConnection();

    // Frames a batch holds leave early once they pass this size, or once the oldest waited this
    // long behind newer ones: a burst then reaches the server in groups it can start on while
    // the rest are made, and the buffer stays bounded. (Measured: holding a whole 1,000-message
    // burst to its end cost a third of its speed.)
    static constexpr size_t kFlushBytes = 64 * 1024;
    static constexpr std::chrono::microseconds kMaxHold{100};

    // I/O thread: connects to the endpoints in order.
    void Start(std::vector<asio::ip::tcp::endpoint> endpoints);
    // Any thread: one frame of data deflated; false, with nothing added, when the compressed
    // payload does not fit a frame (compressedSize gives its size). A frame for a connection
    // that is closing is dropped (its loss is reported by other means).
    bool WriteFrame(uint16_t rpc, std::string_view data, size_t& compressedSize);
    // Any thread: message behind its 2-byte little-endian length; at most 65535 bytes.
    void WriteMessage(std::string_view message);
    // Any thread: whatever waits in the output buffer goes to the socket now.
    void Flush();
    // Any thread: closes the socket on the I/O thread; later completions are ignored. With
    // sendHeld, frames held by a send batch get one non-blocking send first (as an unbatched send
    // would have had); whatever the socket does not take then is dropped with the connection.
    void Close(bool sendHeld = false);

    bool connected() const { return m_Connected.load(std::memory_order_acquire); }
    bool closed() const { return m_Closed.load(std::memory_order_acquire); }

    // Any thread: reads once what the socket has, unless another thread is reading it.
    void ReadNow();
    // The descriptor a waiter may watch for ReadNow, or -1. Only a hint: it may close meanwhile.
    int readFd() const { return m_ReadFdHint.load(std::memory_order_acquire); }

    // I/O thread, from the socket watch: the socket has bytes (or an end) to read; it can take
    // more of what waits to be written.
    void OnReadableIo();
    void OnWritable();

private:
    void onConnect(const asio::error_code& ec);
    // Under m_ReadMutex: reads until the socket has nothing more (drain) or once, queueing the
    // frames; whether, and why, the connection ended.
    struct Loss {
        bool lost = false;
        DisType dis = DisType::Exception;
        std::string why;
    };
    Loss readLocked(bool drain);
    // Frames of one read, queued for the main thread together; the error of a bad frame, if any.
    std::string onReceive(const uint8_t* bytes, size_t length);
    // Under m_WriteMutex, after bytes were added to outBufferStream.
    // firstHeld: the output was empty before these bytes.
    void wroteLocked(bool firstHeld);
    void flushLocked();
    // Under m_WriteMutex: the write failed; what waited is dropped, the failure logged.
    void failWriteLocked(const asio::error_code& ec);
    void closeSocket();

    asio::io_context& m_Io;
    SocketWatch& m_Watch;
    asio::ip::tcp::socket m_Socket;   // until connected; then the descriptor is ours
    int m_Own = -1;                   // the connected descriptor, closed by closeSocket
    std::atomic<uint64_t> m_WatchKey{0};
    std::shared_ptr<SocketLink> m_Link;
    int m_NetId;
    std::atomic<bool> m_Connected{false};
    std::atomic<bool> m_Closed{false};

    // The stream's read lock: the receive buffer, streams and read descriptor below.
    std::mutex m_ReadMutex;
    int m_ReadFd = -1;          // open for reading, else -1
    bool m_ReadEnded = false;   // the peer closed or the socket failed: nobody reads again
    std::atomic<int> m_ReadFdHint{-1};
    std::array<uint8_t, MAX_READ> byteBuffer{};
    wire::FrameAssembler memStream;
    wire::Inflater m_Inflater;
    std::vector<NetEvent> m_Received;  // one read's events; kept for its capacity
    std::vector<std::string> m_SpareBytes;  // payload buffers back from the drain

    // Guards the deflate stream, the output, the I/O thread's write flag and the descriptor
    // against a close meanwhile.
    std::mutex m_WriteMutex;
    wire::Deflater m_Deflater;
    std::string outBufferStream;  // composed frames not yet given to the socket; reused
    std::chrono::steady_clock::time_point m_HeldSince;  // when the oldest held frame was made
    bool m_IoWriting = false;     // the I/O thread owns the writing until the output is empty
    int m_Fd = -1;                // open and connected, else -1
    // The I/O thread's current write: m_Writing from m_WritingFrom on. Swapped with the output,
    // so neither buffer is allocated again once grown.
    std::string m_Writing;
    size_t m_WritingFrom = 0;
};

}  // namespace bv::fw
