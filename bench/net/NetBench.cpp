// The game connection against the sample server on loopback, each beside plain blocking sockets
// doing the same exchange of the same frames over as many connections in the same run:
//   RoundTrip1KiB/connections:N  one 1 KiB echo at a time on each of N connections: ours
//                  compresses, frames and sends in one send batch (as a frame does), then waits
//                  on the event queue, reading and inflating the replies onto it itself (the
//                  waiter takes the sockets from the I/O thread); plain writes the ready frame on
//                  each socket, then reads each reply.
//   PlainZlib_RoundTrip1KiB  the plain round trips again, deflating each message and inflating
//                  each reply with one reused zlib stream each, as ours does: ours against it is
//                  what the transport (framing, I/O thread, event queue) costs beyond compression.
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

#include <zlib.h>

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
    Server();  // made first, so it outlives the sockets at exit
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
    Server();  // made first, so it outlives the clients at exit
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

// Raw DEFLATE with one stream per direction, reset per message.
class PlainZlib {
public:
    PlainZlib() {
        deflateInit2(&m_Deflate, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        inflateInit2(&m_Inflate, -15);
    }
    ~PlainZlib() {
        deflateEnd(&m_Deflate);
        inflateEnd(&m_Inflate);
    }
    // The frame of rpc around data deflated.
    const std::string& Frame(uint16_t rpc, const std::string& data) {
        deflateReset(&m_Deflate);
        m_Frame.resize(5 + deflateBound(&m_Deflate, data.size()));
        m_Deflate.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        m_Deflate.avail_in = static_cast<uInt>(data.size());
        m_Deflate.next_out = reinterpret_cast<Bytef*>(m_Frame.data() + 5);
        m_Deflate.avail_out = static_cast<uInt>(m_Frame.size() - 5);
        deflate(&m_Deflate, Z_FINISH);
        const size_t length = m_Deflate.total_out + 3;
        m_Frame.resize(m_Deflate.total_out + 5);
        m_Frame[0] = static_cast<char>(length >> 8);
        m_Frame[1] = static_cast<char>(length & 0xff);
        m_Frame[2] = 1;
        m_Frame[3] = static_cast<char>(rpc >> 8);
        m_Frame[4] = static_cast<char>(rpc & 0xff);
        return m_Frame;
    }
    const std::string& Inflate(const std::string& payload) {
        inflateReset(&m_Inflate);
        m_Inflated.resize(4 * kMessageBytes);
        m_Inflate.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
        m_Inflate.avail_in = static_cast<uInt>(payload.size());
        m_Inflate.next_out = reinterpret_cast<Bytef*>(m_Inflated.data());
        m_Inflate.avail_out = static_cast<uInt>(m_Inflated.size());
        inflate(&m_Inflate, Z_FINISH);
        m_Inflated.resize(m_Inflate.total_out);
        return m_Inflated;
    }

private:
    z_stream m_Deflate{};
    z_stream m_Inflate{};
    std::string m_Frame;
    std::string m_Inflated;
};

void PlainZlib_RoundTrip1KiB(benchmark::State& st) {
    const size_t n = static_cast<size_t>(st.range(0));
    auto& sockets = PlainClients(n);
    const std::string message = Message();
    PlainZlib zlib;
    for (auto _ : st) {
        for (size_t i = 0; i < n; ++i) sockets[i].Send(zlib.Frame(game::RPC_ECHO, message));
        for (size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(zlib.Inflate(sockets[i].ReceiveFrame().payload));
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
BENCHMARK(PlainZlib_RoundTrip1KiB)->ArgName("connections")->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->MinTime(1.0);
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
        std::printf("\n%-36s %12s %12s %8s\n", "operation", "ours", "plain", "ratio");
        for (const char* baseline : {"Plain_", "PlainZlib_"}) {
            for (const auto& [name, ours] : m_Values) {
                if (name.rfind("Ours_", 0) != 0) continue;
                auto plain = m_Values.find(baseline + name.substr(5));
                if (plain == m_Values.end()) continue;
                std::string label = name.substr(5) + (std::string(baseline) == "Plain_" ? "" : " (vs zlib)");
                std::printf("%-36s %12.0f %12.0f %8.2f\n", label.c_str(), ours.second, plain->second.second,
                            ours.second / plain->second.second);
            }
        }
        std::printf("(%s; ratio = ours / plain, higher is better; \"vs zlib\": plain compresses too)\n",
                    m_Values.empty() ? "" : "rates per second");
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
