// The game connection against the sample server on loopback, each beside plain blocking sockets
// doing the same exchange of the same frames over as many connections in the same run:
//   RoundTrip1KiB/connections:N  one 1 KiB echo at a time on each of N connections: ours
//                  compresses, frames and sends in one send batch (as a frame does), the I/O
//                  thread reads and inflates the replies onto the event queue, where the main
//                  thread waits; plain writes the ready frame on each socket, then reads each reply.
//   Batch1000      1,000 echoes sent in one batch (one frame's worth), then all replies.
//   Drain/N        the per-frame drain of N queued 1 KiB messages into Network.OnMessageDispatch,
//                  beside the same calls made with the plain Lua C API.
// Run with --benchmark_repetitions=N: the summary divides the medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/core/App.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SendBatch.h"
#include "framework/net/SocketClient.h"
#include "framework/scripting/LuaManager.h"
#include "game.pb.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/net/RawFraming.h"

namespace bv::bench {

namespace {

using fw::NetEvent;
using fw::NetworkManager;
namespace raw = fw::test::raw;

constexpr size_t kMessageBytes = 1024;
constexpr int kBatch = 1000;

// A 1 KiB message of a game's kind: compressible, not trivially.
std::string Message() {
    std::string data(kMessageBytes - 8, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>("0123456789abcdefghij"[(i * 7 + i / 13) % 20]);
    game::Echo echo;
    echo.set_seq(1);
    echo.set_data(data);
    return echo.SerializeAsString();
}

std::string LoginBytes() {
    game::LoginRequest r;
    r.set_account("bench");
    return r.SerializeAsString();
}

fw::test::GameServerProcess& Server() {
    // No pushes during the measurement.
    static fw::test::GameServerProcess server({.faults = false, .pushMillis = 3600000});
    return server;
}

// The first n plain sockets, logged in.
std::vector<raw::Socket>& PlainClients(size_t n) {
    static std::vector<raw::Socket> sockets;
    while (sockets.size() < n) {
        raw::Socket s = raw::Socket::Connect(Server().port());
        s.Send(raw::Frame(game::RPC_LOGIN, LoginBytes()));
        s.ReceiveMessage(game::RPC_LOGIN_REPLY);
        sockets.push_back(std::move(s));
    }
    return sockets;
}

// Sleeps on the event queue until `replies` echo replies arrived. (Polling it instead, as a busy
// frame loop does, measured slower here: the spinning thread takes the core the I/O thread and
// the server want.)
void AwaitReplies(int replies) {
    int got = 0;
    while (got < replies) {
        if (NetworkManager::PendingEvents() == 0) NetworkManager::WaitForEvents(1000);
        NetworkManager::DispatchEvents([&](const NetEvent& e) { got += e.rpc == game::RPC_ECHO_REPLY; });
    }
}

// The first n of our clients (netIds 1..n), logged in.
std::vector<std::shared_ptr<fw::SocketClient>>& OurClients(size_t n) {
    static std::vector<std::shared_ptr<fw::SocketClient>> clients;
    while (clients.size() < n) {
        auto c = std::make_shared<fw::SocketClient>(static_cast<int>(clients.size()) + 1);
        c->ConnectServer("127.0.0.1", Server().port());
        while (!c->IsConnected()) NetworkManager::WaitForEvents(100);
        c->WriteData(game::RPC_LOGIN, LoginBytes());
        int got = 0;
        while (!got) {
            NetworkManager::WaitForEvents(100);
            NetworkManager::DispatchEvents([&](const NetEvent& e) { got += e.rpc == game::RPC_LOGIN_REPLY; });
        }
        clients.push_back(std::move(c));
    }
    return clients;
}

void Rate(benchmark::State& st, const char* name, double perIteration) {
    st.counters[name] = benchmark::Counter(double(st.iterations()) * perIteration, benchmark::Counter::kIsRate);
}

void Plain_RoundTrip1KiB(benchmark::State& st) {
    const size_t n = static_cast<size_t>(st.range(0));
    auto& sockets = PlainClients(n);
    const std::string frame = raw::Frame(game::RPC_ECHO, Message());
    for (auto _ : st) {
        for (size_t i = 0; i < n; ++i) sockets[i].Send(frame);
        for (size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(sockets[i].ReceiveFrame());
    }
    Rate(st, "round_trips/s", double(n));
}

void Ours_RoundTrip1KiB(benchmark::State& st) {
    const size_t n = static_cast<size_t>(st.range(0));
    auto& clients = OurClients(n);
    const std::string message = Message();
    for (auto _ : st) {
        {
            fw::SendBatch::Scope frame;
            for (size_t i = 0; i < n; ++i) clients[i]->WriteData(game::RPC_ECHO, message);
        }
        AwaitReplies(static_cast<int>(n));
    }
    Rate(st, "round_trips/s", double(n));
}

void Plain_Batch1000(benchmark::State& st) {
    raw::Socket& s = PlainClients(1)[0];
    std::string frames;
    for (int i = 0; i < kBatch; ++i) frames += raw::Frame(game::RPC_ECHO, Message());
    for (auto _ : st) {
        s.Send(frames);
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(s.ReceiveFrame());
    }
    Rate(st, "messages/s", kBatch);
}

void Ours_Batch1000(benchmark::State& st) {
    auto& client = OurClients(1)[0];
    const std::string message = Message();
    for (auto _ : st) {
        {
            fw::SendBatch::Scope frame;
            for (int i = 0; i < kBatch; ++i) client->WriteData(game::RPC_ECHO, message);
        }
        AwaitReplies(kBatch);
    }
    Rate(st, "messages/s", kBatch);
}

// The Lua host with a Network table that reads what it is given.
struct ScriptFixture {
    std::unique_ptr<Engine> engine;
    lua_State* L = nullptr;
    int tracebackRef = LUA_NOREF;

    ScriptFixture() {
        Log::SetConsoleEnabled(false);
        engine = std::make_unique<Engine>();
        GameObject::Create("Global");
        fw::App::Instance().AddManager<fw::LuaManager>("LuaManager");
        auto* lua = fw::App::luaManager();
        L = lua->lua()->L();
        lua->lua()->doString(R"lua(
            Network = { bytes = 0 }
            function Network.OnMessageDispatch(netId, rpc, payload) Network.bytes = Network.bytes + #payload end
        )lua", "=bench");
        lua_pushcfunction(L, &LuaTraceback);
        tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

ScriptFixture& Scripts() {
    static ScriptFixture f;
    return f;
}

void Ours_Drain(benchmark::State& st) {
    Scripts();
    const std::string message = Message();
    const int n = static_cast<int>(st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        std::vector<NetEvent> events(static_cast<size_t>(n), NetEvent{1, fw::NetEventId::Message, game::RPC_ECHO_REPLY, message});
        NetworkManager::AddEvents(events);
        st.ResumeTiming();
        NetworkManager::DispatchEvents(&NetworkManager::CallScript);
    }
    Rate(st, "events/s", n);
}

void Plain_Drain(benchmark::State& st) {
    ScriptFixture& f = Scripts();
    lua_State* L = f.L;
    const std::string message = Message();
    const int n = static_cast<int>(st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        std::vector<NetEvent> events(static_cast<size_t>(n), NetEvent{1, fw::NetEventId::Message, game::RPC_ECHO_REPLY, message});
        st.ResumeTiming();
        for (const NetEvent& e : events) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, f.tracebackRef);
            int handler = lua_gettop(L);
            lua_getglobal(L, "Network");
            lua_getfield(L, -1, "OnMessageDispatch");
            lua_remove(L, -2);
            lua_pushinteger(L, e.netId);
            lua_pushinteger(L, e.rpc);
            lua_pushlstring(L, e.bytes.data(), e.bytes.size());
            if (lua_pcall(L, 3, 0, handler) != 0) lua_pop(L, 1);
            lua_pop(L, 1);
        }
    }
    Rate(st, "events/s", n);
}

BENCHMARK(Plain_RoundTrip1KiB)->ArgName("connections")->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->MinTime(1.0);
BENCHMARK(Ours_RoundTrip1KiB)->ArgName("connections")->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->MinTime(1.0);
BENCHMARK(Plain_Batch1000)->UseRealTime()->MinTime(1.0);
BENCHMARK(Ours_Batch1000)->UseRealTime()->MinTime(1.0);
BENCHMARK(Plain_Drain)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();
BENCHMARK(Ours_Drain)->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime();

// Console output, then ours / plain of each pair from the medians (or the single runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            bool single = r.aggregate_name.empty();
            if (!single && r.aggregate_name != "median") continue;
            if (single && m_Median.count(r.benchmark_name())) continue;
            for (const auto& [counter, value] : r.counters) {
                std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                if (!single) m_Median.insert(r.benchmark_name());
                m_Values[key] = {counter, value.value};
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %16s %16s %8s\n", "operation", "ours", "plain", "ratio");
        for (const auto& [name, ours] : m_Values) {
            if (name.rfind("Ours_", 0) != 0) continue;
            auto plain = m_Values.find("Plain_" + name.substr(5));
            if (plain == m_Values.end()) continue;
            std::printf("%-22s %12.0f %-3s %12.0f %-3s %8.2f\n", name.substr(5).c_str(), ours.second, "", plain->second.second, "",
                        ours.second / plain->second.second);
        }
        std::printf("(%s; ratio = ours / plain, higher is better)\n", m_Values.empty() ? "" : "rates per second");
    }

private:
    std::map<std::string, std::pair<std::string, double>> m_Values;
    std::set<std::string> m_Median;
};

}  // namespace

}  // namespace bv::bench

int main(int argc, char** argv) {
    // --wait_spin_us=N: how long a waiting loop watches the queue before it sleeps (0 = never).
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--wait_spin_us=", 0) != 0) continue;
        bv::fw::NetworkManager::SetWaitSpinMicroseconds(std::stoi(arg.substr(15)));
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    std::printf("waiting loops watch the queue for %d us before they sleep\n",
                bv::fw::NetworkManager::WaitSpinMicroseconds());
    benchmark::Initialize(&argc, argv);
    bv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
