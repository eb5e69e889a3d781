#include "framework/net/NetworkManager.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/WebRequest.h"
#include "engine/lua/LuaStack.h"
#include "engine/task/Task.h"
#include "framework/net/ByteBuffer.h"
#include "framework/net/NetFrameSends.h"
#include "framework/net/NetIoThread.h"
#include "framework/net/SendBatch.h"
#include "framework/net/SocketClient.h"
#include "framework/net/SocketConnection.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/ScriptUtil.h"

namespace bv::fw {

std::recursive_mutex NetworkManager::m_lockObject;
std::vector<NetEvent> NetworkManager::mEvents;
size_t NetworkManager::m_EventsHead = 0;
std::vector<std::string> NetworkManager::m_SpareBytes;
std::atomic<size_t> NetworkManager::m_Pending{0};
std::atomic<int> NetworkManager::m_Waiters{0};
std::atomic<int> NetworkManager::m_WaitSpinMicros{NetworkManager::kDefaultWaitSpinMicroseconds};
std::atomic<uint64_t> NetworkManager::m_Sent{0};

namespace {

// Written by producers when a waiter sleeps; one for the process, like the queue.
// Payload buffers kept for reuse: enough for a busy frame, none so big that keeping it hoards.
constexpr size_t kMaxSpareBuffers = 256;
constexpr size_t kMaxSpareCapacity = 16 * 1024;
constexpr size_t kMaxSparesPerHandOut = 64;

int WakeFd() {
    static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

// One read takes the whole count of an event descriptor.
void DrainWakeFd() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(WakeFd(), &count, sizeof count);
}

}  // namespace

NetworkManager::NetworkManager() : Manager(kUpdate) {
    // One frame's sends leave together at its end.
    if (Engine* engine = Engine::current()) engine->extension<NetFrameSends>();
}

NetworkManager::~NetworkManager() = default;

void NetworkManager::OnManagerDestroy() {
    for (auto& [id, socket] : mSockets) socket->OnRemove();
    mSockets.clear();
    {
        // Events of the connections just removed have no one left to reach.
        std::lock_guard lock(m_lockObject);
        mEvents.clear();
        m_EventsHead = 0;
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
        m_Pending = mEvents.size() - m_EventsHead;
    }
    SignalQueued();
}

void NetworkManager::AddEvents(std::vector<NetEvent>& events, std::vector<std::string>* spares) {
    {
        std::lock_guard lock(m_lockObject);
        for (auto& e : events) mEvents.push_back(std::move(e));
        m_Pending = mEvents.size() - m_EventsHead;
        if (spares) {
            // As many as this batch used: a steady producer stops allocating.
            for (size_t n = std::min(events.size(), kMaxSparesPerHandOut); n > 0 && !m_SpareBytes.empty(); --n) {
                spares->push_back(std::move(m_SpareBytes.back()));
                m_SpareBytes.pop_back();
            }
        }
    }
    events.clear();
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

void NetworkManager::SetWaitSpinMicroseconds(int microseconds) { m_WaitSpinMicros = std::max(0, microseconds); }

int NetworkManager::WaitSpinMicroseconds() { return m_WaitSpinMicros.load(); }

size_t NetworkManager::PendingEvents() { return m_Pending.load(std::memory_order_acquire); }

bool NetworkManager::WaitForEvents(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Nobody answers frames that have not left.
    SendBatch::Flush();
    if (PendingEvents() > 0) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));

    // The open connections are watched too, and what turns readable is read on this thread: the
    // reply reaches the queue without waking the I/O thread, which leaves them to this thread
    // meanwhile.
    thread_local std::vector<std::shared_ptr<SocketConnection>> t_Watched;
    thread_local std::vector<pollfd> t_Fds;
    struct Watching {
        std::shared_ptr<NetIoThread> io = NetIoThread::Current();
        Watching() {
            if (io) io->watch().EnterWait(t_Watched);
        }
        ~Watching() {
            // Connections must not outlive their owners in this thread's keeping.
            t_Watched.clear();
            if (io) io->watch().LeaveWait();
        }
    } watching;
    // Polls the wake descriptor and the connections; reads what is ready. True once events wait.
    auto pollOnce = [](int timeout) {
        t_Fds.clear();
        t_Fds.push_back(pollfd{WakeFd(), POLLIN, 0});
        for (const auto& c : t_Watched) t_Fds.push_back(pollfd{c->readFd(), POLLIN, 0});
        if (::poll(t_Fds.data(), t_Fds.size(), timeout) > 0) {
            if (t_Fds[0].revents) DrainWakeFd();
            for (size_t i = 1; i < t_Fds.size(); ++i)
                if (t_Fds[i].revents & (POLLIN | POLLHUP | POLLERR)) t_Watched[i - 1]->ReadNow();
        }
        return m_Pending.load() > 0;
    };

    // A frame sent since the last wait earns a watch, and so does a watch that paid (replies come
    // in streams); one that timed out ends the watching until the next send, so a loop that only
    // listens sleeps at once.
    thread_local uint64_t t_SentAtLastWait = 0;
    thread_local bool t_LastWatchPaid = false;
    const uint64_t sent = m_Sent.load(std::memory_order_relaxed);
    const int spinMicros = m_WaitSpinMicros.load();
    if ((sent != t_SentAtLastWait || t_LastWatchPaid) && spinMicros > 0) {
        t_SentAtLastWait = sent;
        const auto spinUntil = std::min(deadline, Clock::now() + std::chrono::microseconds(spinMicros));
        t_LastWatchPaid = false;
        // NOTE: yielding rather than pausing measured up to 1.8x more round trips on a shared
        // virtual machine, and leaves the core to whoever else needs it meanwhile.
        while (Clock::now() < spinUntil) {
            if (pollOnce(0)) {
                t_LastWatchPaid = true;
                return true;
            }
            sched_yield();
        }
    }
    ++m_Waiters;
    for (;;) {
        if (m_Pending.load() > 0) break;
        const auto now = Clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        if (pollOnce(static_cast<int>((left + 999) / 1000))) break;
    }
    --m_Waiters;
    return m_Pending.load() > 0;
}

size_t NetworkManager::DispatchEvents(const std::function<void(const NetEvent&)>& handler) {
    std::lock_guard lock(m_lockObject);
    // However the drain ends (a handler may throw), what it handed out leaves the queue.
    struct Consumed {
        ~Consumed() {
            mEvents.erase(mEvents.begin(), mEvents.begin() + static_cast<std::ptrdiff_t>(m_EventsHead));
            m_EventsHead = 0;
            m_Pending = mEvents.size();
        }
    } consumed;
    size_t handled = 0;
    // Events that handlers add meanwhile are handled in this drain too.
    while (m_EventsHead < mEvents.size()) {
        // Moved out first: a handler that adds events may move the queue's storage.
        NetEvent e = std::move(mEvents[m_EventsHead++]);
        m_Pending = mEvents.size() - m_EventsHead;
        ++handled;
        handler(e);
        if (m_SpareBytes.size() < kMaxSpareBuffers && e.bytes.capacity() <= kMaxSpareCapacity &&
            e.bytes.capacity() > 0) {
            e.bytes.clear();
            m_SpareBytes.push_back(std::move(e.bytes));
        }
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
