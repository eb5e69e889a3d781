#pragma once
// The scripts' connections to the game server (one SocketClient per netId, made the first time an
// operation names it) and their JSON posts. I/O threads queue every connection event and message;
// once per frame the main thread drains the queue into the Network script table while holding the
// queue's lock, so producers wait out the batch. The lock is recursive: handlers may send, close
// or add events while the drain holds it. A frame's sends leave together (NetFrameSends).
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Manager.h"
#include "framework/net/NetEvent.h"

namespace bv {
class Task;
}

namespace bv::fw {

class ByteBuffer;
class LuaCallback;
class SocketClient;

class NetworkManager : public Manager {
public:
    NetworkManager();
    ~NetworkManager() override;
    std::string_view typeName() const override { return "NetworkManager"; }

    void OnManagerDestroy() override;
    void Update() override;

    void Connect(int netId, const std::string& host, int port);
    void Close(int netId);
    // One frame of rpc and data on netId's connection; false when nothing was sent.
    bool SendData(int netId, int rpc, std::string_view data);
    // The buffer's bytes behind a 2-byte little-endian length; the buffer is closed.
    bool SendMessage(int netId, ByteBuffer& buffer);
    // POSTs json as "application/json" and calls done with the response body (empty on a
    // transport failure); the outcome is not examined. A frame task on this manager.
    void HttpPostCall(const std::string& url, const std::string& json, std::function<void(const std::string&)> done);
    // The scripts' form: callback(table, body) or callback(body), then released.
    void HttpPostCall(const std::string& url, const std::string& json, LuaCallback callback);

    // Any thread.
    static void AddEvent(int netId, int eventId, int rpc, std::string data);
    // Moves every event out of events, which keeps its capacity for the producer's next batch.
    // With spares, payload buffers the drain is done with come back in it, so a steady stream of
    // messages allocates none.
    static void AddEvents(std::vector<NetEvent>& events, std::vector<std::string>* spares = nullptr);

    // Network.OnInit()'s counterpart: Network.Start() with no arguments; Unload: Network.Unload().
    void OnInit();
    void Unload();

    // Drains the queue under its lock, calling handler for each event in order; the per-frame
    // drain passes the Network script calls. Returns the number of events handled.
    static size_t DispatchEvents(const std::function<void(const NetEvent&)>& handler);
    // Network.OnConnect and the rest, by event id; other ids are dropped.
    static void CallScript(const NetEvent& e);
    static size_t PendingEvents();
    // Sleeps until an event is queued or timeoutMs passed; for headless loops and benchmarks that
    // would otherwise spin (a frame never waits). Frames this thread's send batch holds leave
    // first. Meanwhile the thread holds the open connections' sockets and reads what arrives on
    // them itself, so a reply wakes no second thread. When frames were sent since this thread
    // last waited (or its last watch caught an event), a reply may be microseconds away: it checks
    // for up to WaitSpinMicroseconds() before it sleeps.
    static bool WaitForEvents(int timeoutMs);
    static void SetWaitSpinMicroseconds(int microseconds);
    static int WaitSpinMicroseconds();
    static constexpr int kDefaultWaitSpinMicroseconds = 200;
    // A frame left for the server (any connection); a waiter may expect a reply.
    static void NoteSent() { m_Sent.fetch_add(1, std::memory_order_relaxed); }

    // netId's client, made on first use.
    SocketClient& GetSocket(int netId);
    bool HasSocket(int netId) const { return mSockets.count(netId) != 0; }

private:
    Task PostRoutine(std::string url, std::string json, std::function<void(const std::string&)> done);

    std::map<int, std::shared_ptr<SocketClient>> mSockets;

    // Producers bump the sequence after queueing and wake sleepers only when there are any.
    static void SignalQueued();

    static std::recursive_mutex m_lockObject;
    // A queue: events before m_EventsHead were handed out by the drain under way.
    static std::vector<NetEvent> mEvents;
    static size_t m_EventsHead;
    static std::vector<std::string> m_SpareBytes;  // drained payload buffers for the producers
    // The queue's length, readable without the lock (a frame with nothing queued takes no lock).
    static std::atomic<size_t> m_Pending;
    static std::atomic<int> m_Waiters;  // threads asleep in WaitForEvents
    static std::atomic<int> m_WaitSpinMicros;
    static std::atomic<uint64_t> m_Sent;  // frames sent, ever
};

}  // namespace bv::fw
