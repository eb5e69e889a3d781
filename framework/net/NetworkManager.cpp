#include "framework/net/NetworkManager.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/WebRequest.h"
#include "engine/lua/LuaStack.h"
#include "engine/task/Task.h"
#include "framework/net/ByteBuffer.h"
#include "framework/net/SocketClient.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/ScriptUtil.h"

namespace bv::fw {

std::recursive_mutex NetworkManager::m_lockObject;
std::deque<NetEvent> NetworkManager::mEvents;
std::atomic<size_t> NetworkManager::m_Pending{0};
std::atomic<int> NetworkManager::m_Waiters{0};
std::atomic<int> NetworkManager::m_WaitSpinMicros{NetworkManager::kDefaultWaitSpinMicroseconds};

namespace {

// Written by producers when a waiter sleeps; one for the process, like the queue.
int WakeFd() {
    static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// One read takes the whole count of an event descriptor.
void DrainWakeFd() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(WakeFd(), &count, sizeof count);
}

std::mutex g_WatchMutex;
std::vector<int> g_Watched;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

}  // namespace

NetworkManager::NetworkManager() : Manager(kUpdate) {}

NetworkManager::~NetworkManager() = default;

void NetworkManager::OnManagerDestroy() {
    for (auto& [id, socket] : mSockets) socket->OnRemove();
    mSockets.clear();
    {
        // Events of the connections just removed have no one left to reach.
        std::lock_guard lock(m_lockObject);
        mEvents.clear();
        m_Pending = 0;
    }
    Log::Info("~NetworkManager was destroy");
}

void NetworkManager::Update() {
    if (PendingEvents() > 0) DispatchEvents(&CallScript);
}

SocketClient& NetworkManager::GetSocket(int netId) {
    auto it = mSockets.find(netId);
    if (it == mSockets.end()) it = mSockets.emplace(netId, std::make_shared<SocketClient>(netId)).first;
    return *it->second;
}

void NetworkManager::Connect(int netId, const std::string& host, int port) { GetSocket(netId).ConnectServer(host, port); }

void NetworkManager::Close(int netId) {
    Log::Info("Close network " + std::to_string(netId));
    SocketClient& socket = GetSocket(netId);
    socket.MarkUserClosed();
    socket.Close();
}

bool NetworkManager::SendData(int netId, int rpc, std::string_view data) { return GetSocket(netId).WriteData(rpc, data); }

bool NetworkManager::SendMessage(int netId, ByteBuffer& buffer) { return GetSocket(netId).SendMessage(buffer); }

void NetworkManager::HttpPostCall(const std::string& url, const std::string& json,
                                  std::function<void(const std::string&)> done) {
    StartTask(this, PostRoutine(url, json, std::move(done)));
}

void NetworkManager::HttpPostCall(const std::string& url, const std::string& json, LuaCallback callback) {
    auto cb = std::make_shared<LuaCallback>(std::move(callback));
    HttpPostCall(url, json, [cb](const std::string& body) {
        if (cb->IsValid()) cb->Call(LuaBytes{body});
        cb->Release();
    });
}

Task NetworkManager::PostRoutine(std::string url, std::string json, std::function<void(const std::string&)> done) {
    auto request = WebRequest::Post(url, json, "application/json");
    co_await request->send();
    if (done) done(request->text());
}

void NetworkManager::AddEvent(int netId, int eventId, int rpc, std::string data) {
    {
        std::lock_guard lock(m_lockObject);
        mEvents.push_back(NetEvent{netId, eventId, rpc, std::move(data)});
        m_Pending = mEvents.size();
    }
    SignalQueued();
}

void NetworkManager::AddEvents(std::vector<NetEvent>&& events) {
    {
        std::lock_guard lock(m_lockObject);
        for (auto& e : events) mEvents.push_back(std::move(e));
        m_Pending = mEvents.size();
    }
    SignalQueued();
}

void NetworkManager::SignalQueued() {
    // NOTE: sequentially consistent with the waiter, which counts itself before it looks at the
    // queue: either it sees the event or this sees it waiting.
    if (m_Waiters.load() > 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(WakeFd(), &one, sizeof one);
    }
}

void NetworkManager::WatchSocket(int fd) {
    std::lock_guard lock(g_WatchMutex);
    g_Watched.push_back(fd);
}

void NetworkManager::UnwatchSocket(int fd) {
    std::lock_guard lock(g_WatchMutex);
    std::erase(g_Watched, fd);
}

void NetworkManager::SetWaitSpinMicroseconds(int microseconds) { m_WaitSpinMicros = std::max(0, microseconds); }

int NetworkManager::WaitSpinMicroseconds() { return m_WaitSpinMicros.load(); }

size_t NetworkManager::PendingEvents() { return m_Pending.load(std::memory_order_acquire); }

bool NetworkManager::WaitForEvents(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    if (PendingEvents() > 0) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    const auto spin = std::chrono::microseconds(m_WaitSpinMicros.load());
    bool watchSockets = spin.count() > 0;
    std::vector<pollfd> fds;
    ++m_Waiters;
    for (;;) {
        if (m_Pending.load() > 0) break;
        const auto now = Clock::now();
        if (now >= deadline) break;
        fds.assign(1, pollfd{WakeFd(), POLLIN, 0});
        if (watchSockets) {
            // Copied under the lock that closing takes before it closes, so no closed descriptor
            // is watched (one closed meanwhile costs at most one watch below).
            std::lock_guard lock(g_WatchMutex);
            for (int fd : g_Watched) fds.push_back(pollfd{fd, POLLIN, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        ::poll(fds.data(), fds.size(), static_cast<int>((left + 999) / 1000));
        if (fds[0].revents) DrainWakeFd();
        if (m_Pending.load() > 0) break;
        bool readable = false;
        for (size_t i = 1; i < fds.size(); ++i) readable = readable || fds[i].revents != 0;
        if (!readable) continue;
        // The I/O thread woke for the same bytes: its events follow within microseconds.
        const auto spinUntil = std::min(deadline, Clock::now() + spin);
        for (int i = 0; m_Pending.load() == 0 && Clock::now() < spinUntil; ++i) {
            CpuRelax();
            if (i % 64 == 63) std::this_thread::yield();  // a loaded machine may need this core for it
        }
        // Bytes that made no event (part of a frame) or an I/O thread that is late: from now on
        // sleep on the queue alone, so a socket that stays readable never turns this into a spin.
        watchSockets = false;
    }
    --m_Waiters;
    return m_Pending.load() > 0;
}

size_t NetworkManager::DispatchEvents(const std::function<void(const NetEvent&)>& handler) {
    std::lock_guard lock(m_lockObject);
    size_t handled = 0;
    // Events that handlers add meanwhile are handled in this drain too.
    while (!mEvents.empty()) {
        NetEvent e = std::move(mEvents.front());
        mEvents.pop_front();
        m_Pending = mEvents.size();
        ++handled;
        handler(e);
    }
    return handled;
}

void NetworkManager::CallScript(const NetEvent& e) {
    // Util.CallMethod("Network", ...) with the dotted names spelled out: no name is built per event,
    // and the payload is pushed from the event without a copy.
    LuaManager* lua = App::luaManager();
    if (!lua) return;
    switch (e.eventId) {
        case NetEventId::Connect: lua->CallFunction("Network.OnConnect", e.netId); break;
        case NetEventId::Exception: lua->CallFunction("Network.OnException", e.netId); break;
        case NetEventId::Disconnect: lua->CallFunction("Network.OnDisconnect", e.netId); break;
        case NetEventId::ConnectError: lua->CallFunction("Network.OnConnectError", e.netId); break;
        case NetEventId::Message:
            lua->CallFunction("Network.OnMessageDispatch", e.netId, e.rpc, std::string_view(e.bytes));
            break;
        default: break;
    }
}

void NetworkManager::OnInit() { ScriptUtil::CallMethod("Network", "Start"); }

void NetworkManager::Unload() { ScriptUtil::CallMethod("Network", "Unload"); }

}  // namespace bv::fw
