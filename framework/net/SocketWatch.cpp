/*
 * Handles socket readiness on the I/O thread and moves read duty between it and threads that wait
 * for the network. An epoll set holds the sockets and a timer; asio watches the set itself and
 * calls onReady, which passes events to the connections or to onTimer. EnterWait and LeaveWait
 * bracket a wait and must be paired, because the count they keep blocks the hand-back. Entries and
 * wait state are guarded by m_Mutex, and the connections' handlers run outside it.
 */
#include "framework/net/SocketWatch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "framework/net/SocketConnection.h"

namespace bv::fw {

namespace {

// Connection keys count up from 1, so 0 can mark the timer in the same set.
constexpr uint64_t kTimerKey = 0;
constexpr int kMaxEvents = 64;
// Rounds of ready sockets one turn of the I/O thread handles before it lets other work run.
constexpr int kMaxRounds = 64;

}  // namespace

SocketWatch::SocketWatch(asio::io_context& io) : m_Io(io), m_Descriptor(io) {
    m_Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_Timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // A constructor that throws gets no destructor call, so whichever descriptor did open is
    // closed here.
    if (m_Epoll < 0 || m_Timer < 0) {
        if (m_Epoll >= 0) ::close(m_Epoll);
        if (m_Timer >= 0) ::close(m_Timer);
        throw std::runtime_error("network: cannot make the socket watch");
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTimerKey;
    ::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, m_Timer, &ev);
    // The descriptor owns the epoll set from here on and closes it.
    m_Descriptor.assign(m_Epoll);
}

SocketWatch::~SocketWatch() { ::close(m_Timer); }

void SocketWatch::Start() {
    asio::post(m_Io, [this] { beginWatch(); });
}

void SocketWatch::beginWatch() {
    // One async_wait reports once. Watching goes on because onReady ends by either waiting again
    // or posting itself, and never both.
    m_Descriptor.async_wait(asio::posix::stream_descriptor::wait_read, [this](const asio::error_code& ec) {
        // Destroying the descriptor cancels the wait with an error, so this must return before
        // touching the object.
        if (ec) return;
        onReady();
    });
}

void SocketWatch::onReady() {
    epoll_event events[kMaxEvents];
    for (int round = 0; round < kMaxRounds; ++round) {
        // Timeout 0 polls without blocking. One turn takes at most 64 rounds of 64 events, 4096 in
        // all.
        int n = ::epoll_wait(m_Epoll, events, kMaxEvents, 0);
        if (n <= 0) {
            // Nothing left ready: the next readiness is a new edge for asio's watch of the set.
            beginWatch();
            return;
        }
        for (int i = 0; i < n; ++i) {
            const uint64_t key = events[i].data.u64;
            if (key == kTimerKey) {
                onTimer();
                continue;
            }
            std::shared_ptr<SocketConnection> connection;
            {
                // The lock covers the lookup alone: the handlers below may call Remove or
                // SetWriteWanted, which take the same non-recursive mutex. The shared pointer
                // keeps the connection alive meanwhile.
                std::lock_guard lock(m_Mutex);
                auto it = m_Entries.find(key);
                // The entry may have been removed after epoll_wait filled the batch. Keys are not
                // reused, so a stale event cannot reach another connection.
                if (it == m_Entries.end()) continue;
                connection = it->second.connection.lock();
                if (!connection) {
                    // Its owner is gone without closing it: nobody will read it again.
                    ::epoll_ctl(m_Epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
                    m_Entries.erase(it);
                    continue;
                }
            }
            if (events[i].events & EPOLLOUT) connection->OnWritable();
            // epoll reports hang-ups and errors without being asked, so this can run even while
            // EPOLLIN is off for the socket.
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) connection->OnReadableIo();
        }
    }
    // A busy turn: other work (closes among it) runs before the next.
    asio::post(m_Io, [this] { onReady(); });
}

void SocketWatch::onTimer() {
    uint64_t expirations = 0;
    // Reading clears the expiry; unread, the timer would stay ready and every round would return
    // it.
    [[maybe_unused]] ssize_t r = ::read(m_Timer, &expirations, sizeof expirations);
    std::lock_guard lock(m_Mutex);
    m_TimerArmed = false;
    if (!m_Taken) return;
    const auto now = std::chrono::steady_clock::now();
    // A thread inside a wait arms the timer again when it leaves.
    if (m_Waiting > 0) return;
    // The timer may date from an earlier wait. If it fires 0.5 ms after the latest LeaveWait, with
    // kHandBack at 2 ms, it is set again for the remaining 1.5 ms.
    if (now - m_LastWait < kHandBack) {
        armTimerLocked(m_LastWait + kHandBack);
        return;
    }
    // The set is level-triggered, so bytes that arrived while EPOLLIN was off are reported once it
    // is back on.
    for (auto& [key, e] : m_Entries) {
        if (e.ioReads) continue;
        e.ioReads = true;
        applyLocked(key, e);
    }
    m_Taken = false;
}

void SocketWatch::armTimerLocked(std::chrono::steady_clock::time_point at) {
    // A deadline already past would give a negative time, and a zero it_value disarms a timerfd,
    // so the delay is at least 50 microseconds.
    const auto left = std::max<std::chrono::nanoseconds>(at - std::chrono::steady_clock::now(), std::chrono::microseconds(50));
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    due.it_value.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    ::timerfd_settime(m_Timer, 0, &due, nullptr);
    m_TimerArmed = true;
}

void SocketWatch::applyLocked(uint64_t key, Entry& e) {
    epoll_event ev{};
    // EPOLL_CTL_MOD replaces the whole mask, so both wishes are combined each time. The caller
    // holds m_Mutex.
    ev.events = (e.ioReads ? EPOLLIN : 0u) | (e.writeWanted ? EPOLLOUT : 0u);
    ev.data.u64 = key;
    ::epoll_ctl(m_Epoll, EPOLL_CTL_MOD, e.fd, &ev);
}

uint64_t SocketWatch::Add(const std::shared_ptr<SocketConnection>& connection, int fd) {
    std::lock_guard lock(m_Mutex);
    const uint64_t key = m_NextKey++;
    Entry& e = m_Entries[key];
    e.connection = connection;
    e.fd = fd;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = key;
    if (::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, fd, &ev) != 0)
        Log::Error("network: cannot watch socket " + std::to_string(fd) + ": " +
                   asio::error_code(errno, asio::system_category()).message());
    return key;
}

void SocketWatch::Remove(uint64_t key) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Entries.find(key);
    if (it == m_Entries.end()) return;
    ::epoll_ctl(m_Epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    m_Entries.erase(it);
}

void SocketWatch::SetWriteWanted(uint64_t key, bool wanted) {
    std::lock_guard lock(m_Mutex);
    auto it = m_Entries.find(key);
    if (it == m_Entries.end() || it->second.writeWanted == wanted) return;
    it->second.writeWanted = wanted;
    applyLocked(key, it->second);
}

void SocketWatch::EnterWait(std::vector<std::shared_ptr<SocketConnection>>& out) {
    out.clear();
    std::lock_guard lock(m_Mutex);
    ++m_Waiting;
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        auto& [key, e] = *it;
        auto connection = e.connection.lock();
        if (!connection) {
            // Its connection closed the descriptor as it died, which left the epoll set by itself.
            it = m_Entries.erase(it);
            continue;
        }
        out.push_back(std::move(connection));
        // Sockets taken by an earlier wait are listed again but need no further epoll_ctl.
        if (e.ioReads) {
            e.ioReads = false;
            applyLocked(key, e);
            m_Taken = true;
        }
        ++it;
    }
}

void SocketWatch::LeaveWait() {
    std::lock_guard lock(m_Mutex);
    --m_Waiting;
    m_LastWait = std::chrono::steady_clock::now();
    // A timer already running is left alone, since onTimer measures from m_LastWait and extends it
    // if needed.
    if (m_Taken && !m_TimerArmed) armTimerLocked(m_LastWait + kHandBack);
}

}  // namespace bv::fw
