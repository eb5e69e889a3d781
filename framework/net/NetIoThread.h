#pragma once
// The one I/O thread that runs every socket's completions. Clients share it while any exists; it
// stops when the last one lets go. Destroying it from its own thread is not allowed, so only
// socket clients (main-thread objects) hold it.
#include <memory>
#include <thread>

#include "framework/net/Asio.h"
#include "framework/net/SocketWatch.h"

namespace bv::fw {

class NetIoThread {
public:
    NetIoThread();
    ~NetIoThread();
    NetIoThread(const NetIoThread&) = delete;
    NetIoThread& operator=(const NetIoThread&) = delete;

    // The running thread, started on first use.
    static std::shared_ptr<NetIoThread> Shared();
    // The running thread, or null when no client holds one (nothing is started).
    static std::shared_ptr<NetIoThread> Current();

    asio::io_context& context() { return m_Context; }
    SocketWatch& watch() { return m_Watch; }
    bool isIoThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    asio::io_context m_Context;
    asio::executor_work_guard<asio::io_context::executor_type> m_Work;
    SocketWatch m_Watch{m_Context};
    std::thread m_Thread;
};

}  // namespace bv::fw
