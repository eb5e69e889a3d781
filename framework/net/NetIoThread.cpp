#include "framework/net/NetIoThread.h"

#include <mutex>

#include "engine/core/Log.h"

namespace bv::fw {

NetIoThread::NetIoThread() : m_Work(asio::make_work_guard(m_Context)) {
    m_Watch.Start();
    m_Thread = std::thread([this] {
        for (;;) {
            try {
                m_Context.run();
                return;
            } catch (const std::exception& e) {
                // A handler that throws must not end every connection's I/O.
                Log::Error(std::string("network I/O thread: ") + e.what());
            }
        }
    });
}

NetIoThread::~NetIoThread() {
    m_Work.reset();
    // Pending operations of closed sockets would finish by themselves; stopping drops them now, and
    // the context's destruction frees their handlers.
    m_Context.stop();
    if (!m_Thread.joinable()) return;
    if (isIoThread()) {
        // Only main-thread objects hold this; a completion that let go of the last one is a bug,
        // and joining here would never return.
        Log::Error("network I/O thread released from itself; detached");
        m_Thread.detach();
        return;
    }
    m_Thread.join();
}

namespace {

struct Running {
    std::mutex mutex;
    std::weak_ptr<NetIoThread> thread;
};

Running& running() {
    static Running r;
    return r;
}

}  // namespace

std::shared_ptr<NetIoThread> NetIoThread::Current() {
    std::lock_guard lock(running().mutex);
    return running().thread.lock();
}

std::shared_ptr<NetIoThread> NetIoThread::Shared() {
    std::lock_guard lock(running().mutex);
    auto io = running().thread.lock();
    if (!io) {
        io = std::make_shared<NetIoThread>();
        running().thread = io;
    }
    return io;
}

}  // namespace bv::fw
