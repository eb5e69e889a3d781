#include "framework/net/NetworkManager.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>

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
std::atomic<uint32_t> NetworkManager::m_QueuedSeq{0};
std::atomic<int> NetworkManager::m_Waiters{0};
std::atomic<int> NetworkManager::m_WaitSpinMicros{NetworkManager::kDefaultWaitSpinMicroseconds};

namespace {

uint32_t* FutexWord(std::atomic<uint32_t>& a) { return reinterpret_cast<uint32_t*>(&a); }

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
    // NOTE: sequentially consistent on both sides: a waiter counts itself before it reads the
    // sequence, so either it sees this bump or this sees it waiting.
    m_QueuedSeq.fetch_add(1);
    if (m_Waiters.load() > 0) syscall(SYS_futex, FutexWord(m_QueuedSeq), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void NetworkManager::SetWaitSpinMicroseconds(int microseconds) { m_WaitSpinMicros = std::max(0, microseconds); }

int NetworkManager::WaitSpinMicroseconds() { return m_WaitSpinMicros.load(); }

size_t NetworkManager::PendingEvents() { return m_Pending.load(std::memory_order_acquire); }

bool NetworkManager::WaitForEvents(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    if (PendingEvents() > 0) return true;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(std::max(0, timeoutMs));
    const auto spinUntil = std::min(deadline, start + std::chrono::microseconds(m_WaitSpinMicros.load()));
    while (Clock::now() < spinUntil) {
        for (int i = 0; i < 64; ++i) {
            if (PendingEvents() > 0) return true;
            CpuRelax();
        }
    }
    ++m_Waiters;
    for (;;) {
        const uint32_t seq = m_QueuedSeq.load();
        if (PendingEvents() > 0) break;
        const auto now = Clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
        timespec ts{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        // Returns at once when the sequence moved since it was read (no lost wake-up).
        syscall(SYS_futex, FutexWord(m_QueuedSeq), FUTEX_WAIT_PRIVATE, seq, &ts, nullptr, 0);
    }
    --m_Waiters;
    return PendingEvents() > 0;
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
