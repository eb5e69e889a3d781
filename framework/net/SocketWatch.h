#pragma once
// Which thread watches each open connection's socket. The sockets sit in an epoll set of our own
// (not asio's), which the I/O thread watches through asio. Normally the I/O thread reads whatever
// arrives. A thread waiting for the network (NetworkManager::WaitForEvents) takes the sockets out
// of the I/O thread's watch and reads them itself, so a reply wakes one thread, not two. It hands
// them back lazily: a timer on the I/O thread gives them back once no thread has waited for
// kHandBack, so a ping-pong loop pays no system call per wait, and a loop that stops waiting has
// its sockets read again within about that time.
#include <sys/epoll.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "framework/net/Asio.h"

namespace bv::fw {

class SocketConnection;

class SocketWatch {
public:
    static constexpr std::chrono::milliseconds kHandBack{2};

    explicit SocketWatch(asio::io_context& io);
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // I/O thread, once: begins watching.
    void Start();

    // A connected socket, watched by the I/O thread from now on; its key.
    uint64_t Add(const std::shared_ptr<SocketConnection>& connection, int fd);
    // Forgets the socket (before it is closed).
    void Remove(uint64_t key);
    // Whether the I/O thread should be told when the socket can take more bytes.
    void SetWriteWanted(uint64_t key, bool wanted);

    // A waiting thread: the open connections, taken from the I/O thread's read watch until
    // LeaveWait and a while after.
    void EnterWait(std::vector<std::shared_ptr<SocketConnection>>& out);
    void LeaveWait();

private:
    struct Entry {
        std::weak_ptr<SocketConnection> connection;
        int fd = -1;
        bool ioReads = true;      // the I/O thread watches it for reading
        bool writeWanted = false;
    };

    void beginWatch();
    void onReady();
    void onTimer();
    void applyLocked(uint64_t key, Entry& e);
    void armTimerLocked(std::chrono::steady_clock::time_point at);

    asio::io_context& m_Io;
    int m_Epoll = -1;
    int m_Timer = -1;
    asio::posix::stream_descriptor m_Descriptor;

    std::mutex m_Mutex;
    std::unordered_map<uint64_t, Entry> m_Entries;
    uint64_t m_NextKey = 1;
    int m_Waiting = 0;            // threads inside a wait
    bool m_Taken = false;         // some sockets are out of the I/O thread's read watch
    bool m_TimerArmed = false;
    std::chrono::steady_clock::time_point m_LastWait{};
};

}  // namespace bv::fw
