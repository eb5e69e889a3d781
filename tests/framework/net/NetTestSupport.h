#pragma once
// What the network tests share: the events drained from the manager's queue, and the sample
// protocol's messages as payload bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "framework/net/NetEvent.h"
#include "framework/net/NetworkManager.h"
#include "game.pb.h"

namespace bv::fw::test {

// Events in the order the queue handed them out.
class EventTrail {
public:
    EventTrail() { NetworkManager::DispatchEvents([](const NetEvent&) {}); }  // nothing left from before

    // Drains until done(events) or the time-out; returns done(events).
    bool WaitUntil(const std::function<bool(const std::vector<NetEvent>&)>& done, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            NetworkManager::DispatchEvents([&](const NetEvent& e) { events.push_back(e); });
            if (done(events)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            NetworkManager::WaitForEvents(20);
        }
    }
    // The first event of netId with eventId (and rpc for messages) after `from`; null when none.
    const NetEvent* Find(int netId, int eventId, int rpc = -1, size_t from = 0) const {
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].netId == netId && events[i].eventId == eventId && (rpc < 0 || events[i].rpc == rpc)) return &events[i];
        return nullptr;
    }
    bool WaitFor(int netId, int eventId, int rpc = -1, double seconds = 10) {
        size_t from = m_Seen;
        bool ok = WaitUntil([&](const std::vector<NetEvent>&) { return Find(netId, eventId, rpc, from) != nullptr; }, seconds);
        if (ok) m_Seen = static_cast<size_t>(Find(netId, eventId, rpc, from) - events.data()) + 1;
        return ok;
    }
    // The event the last WaitFor found.
    const NetEvent& Last() const { return events[m_Seen - 1]; }
    // Messages of netId after the last found event; connection events of netId count too.
    std::vector<NetEvent> Since(size_t index) const { return {events.begin() + static_cast<std::ptrdiff_t>(index), events.end()}; }
    size_t Mark() const { return events.size(); }

    std::vector<NetEvent> events;

private:
    size_t m_Seen = 0;
};

inline std::string LoginPayload(const std::string& account) {
    game::LoginRequest r;
    r.set_account(account);
    r.set_device("tests");
    r.set_version(1);
    return r.SerializeAsString();
}

inline std::string EchoPayload(uint32_t seq, const std::string& data) {
    game::Echo e;
    e.set_seq(seq);
    e.set_data(data);
    return e.SerializeAsString();
}

inline std::string FaultPayload(game::Fault::Kind kind, const std::string& data = "fault data", uint32_t size = 0) {
    game::Fault f;
    f.set_kind(kind);
    f.set_data(data);
    f.set_size(size);
    return f.SerializeAsString();
}

inline game::Echo EchoOf(const NetEvent& e) {
    game::Echo echo;
    EXPECT_TRUE(echo.ParseFromString(e.bytes));
    return echo;
}

}  // namespace bv::fw::test
