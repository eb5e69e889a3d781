// SocketClient against the sample game server and against servers of the tests' own: events with
// their netIds, reassembly, sizes, broken frames and closes.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "framework/net/ByteBuffer.h"
#include "framework/net/NetIoThread.h"
#include "framework/net/SocketClient.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/net/NetTestSupport.h"
#include "tests/framework/net/RawFraming.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Loopback.h"

namespace bv::fw::test {
namespace {

using Ev = NetEvent;
namespace E = NetEventId;

class SocketClientTest : public bv::test::EngineTest {
protected:
    std::shared_ptr<SocketClient> Client(int netId) { return std::make_shared<SocketClient>(netId); }

    // Connects and logs in on netId; the client.
    std::shared_ptr<SocketClient> LoggedIn(int netId, int port, const std::string& account = "tester") {
        auto c = Client(netId);
        c->ConnectServer("127.0.0.1", port);
        EXPECT_TRUE(trail.WaitFor(netId, E::Connect)) << "no connect event for " << netId;
        EXPECT_TRUE(c->WriteData(game::RPC_LOGIN, LoginPayload(account)));
        EXPECT_TRUE(trail.WaitFor(netId, E::Message, game::RPC_LOGIN_REPLY));
        return c;
    }

    // netId's client connecting to a server of the tests' own; peer becomes the server's side.
    std::shared_ptr<SocketClient> Accepted(raw::Listener& listener, int netId, raw::Socket& peer) {
        auto c = Client(netId);
        c->ConnectServer("127.0.0.1", listener.port());
        peer = listener.Accept();
        return c;
    }

    // The echo of data comes back intact on netId.
    void ExpectEcho(SocketClient& c, uint32_t seq, const std::string& data) {
        ASSERT_TRUE(c.WriteData(game::RPC_ECHO, EchoPayload(seq, data)));
        ASSERT_TRUE(trail.WaitFor(c.id(), E::Message, game::RPC_ECHO_REPLY)) << "no echo on " << c.id();
        game::Echo echo = EchoOf(trail.Last());
        EXPECT_EQ(echo.seq(), seq);
        EXPECT_EQ(echo.data(), data);
    }

    EventTrail trail;
};

TEST_F(SocketClientTest, ConnectsLogsInAndEchoesWithItsNetId) {
    GameServerProcess server;
    auto c = Client(7);
    c->ConnectServer("127.0.0.1", server.port());
    ASSERT_TRUE(trail.WaitFor(7, E::Connect));
    EXPECT_EQ(trail.Last().rpc, 0);
    EXPECT_TRUE(trail.Last().bytes.empty());
    EXPECT_TRUE(c->IsConnected());

    ASSERT_TRUE(c->WriteData(game::RPC_LOGIN, LoginPayload("alice")));
    ASSERT_TRUE(trail.WaitFor(7, E::Message, game::RPC_LOGIN_REPLY));
    game::LoginReply reply;
    ASSERT_TRUE(reply.ParseFromString(trail.Last().bytes));
    EXPECT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.nickname(), "Guest_alice");
    ExpectEcho(*c, 41, "ping");
    EXPECT_NE(server.log().find("logged in as Guest_alice"), std::string::npos) << server.log();
}

TEST_F(SocketClientTest, LargestPayloadsAndOneThatDoesNotFit) {
    GameServerProcess server;
    auto c = LoggedIn(1, server.port());
    // 64 KiB that compresses well enough to fit a frame.
    std::string big(64 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>("abcdefgh"[(i * 7 + i / 100) % 8]);
    ExpectEcho(*c, 1, big);

    // Random bytes grow under DEFLATE: refused before anything is sent.
    std::string noise(70000, '\0');
    std::mt19937 rng(3);
    for (auto& ch : noise) ch = static_cast<char>(rng());
    log().clear();
    EXPECT_FALSE(c->WriteData(game::RPC_ECHO, EchoPayload(2, noise)));
    EXPECT_TRUE(log().contains(LogType::Error, "more than a frame holds (65532); nothing sent"));
    // The stream is intact: the next message is the next echo.
    size_t mark = trail.Mark();
    ExpectEcho(*c, 3, "after");
    for (const auto& e : trail.Since(mark)) {
        if (e.rpc == game::RPC_ECHO_REPLY) {
            EXPECT_EQ(EchoOf(e).seq(), 3u);
        }
    }
    EXPECT_TRUE(c->IsConnected());
}

struct FaultCase {
    const char* name;
    game::Fault::Kind kind;
    int expectEvent;      // E::Message or a loss event
    bool survives;        // the connection still works afterwards
};

TEST_F(SocketClientTest, ServerMisbehaviourEndsOnlyThatConnection) {
    GameServerProcess server({.faults = true});
    std::vector<FaultCase> cases = {
        {"frame split byte by byte", game::Fault::KIND_SPLIT_BYTES, E::Message, true},
        {"uncompressed frame delivered as is", game::Fault::KIND_UNCOMPRESSED, E::Message, true},
        {"length below 3", game::Fault::KIND_SHORT_LENGTH, E::Exception, false},
        {"corrupt DEFLATE", game::Fault::KIND_CORRUPT_DEFLATE, E::Exception, false},
        {"payload inflating past the cap", game::Fault::KIND_OVERSIZED, E::Exception, false},
        {"server closes", game::Fault::KIND_CLOSE, E::Disconnect, false},
        {"server resets", game::Fault::KIND_RESET, E::Exception, false},
        {"server closes mid-frame", game::Fault::KIND_CLOSE_MID_FRAME, E::Disconnect, false},
    };
    auto bystander = LoggedIn(99, server.port(), "bystander");
    int netId = 10;
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.name);
        auto c = LoggedIn(++netId, server.port());
        std::string data = "payload of " + std::string(fc.name);
        ASSERT_TRUE(c->WriteData(game::RPC_FAULT, FaultPayload(fc.kind, data, 5 << 20)));
        if (fc.expectEvent == E::Message) {
            ASSERT_TRUE(trail.WaitFor(netId, E::Message, game::RPC_ECHO_REPLY));
            EXPECT_EQ(EchoOf(trail.Last()).data(), data);
        } else {
            ASSERT_TRUE(trail.WaitFor(netId, fc.expectEvent));
            EXPECT_FALSE(c->IsConnected());
        }
        if (fc.survives) {
            ExpectEcho(*c, 5, "still here");
        } else {
            // Reconnecting starts from an empty receive buffer: the first reply parses.
            c->ConnectServer("127.0.0.1", server.port());
            ASSERT_TRUE(trail.WaitFor(netId, E::Connect));
            ASSERT_TRUE(c->WriteData(game::RPC_LOGIN, LoginPayload("again")));
            ASSERT_TRUE(trail.WaitFor(netId, E::Message, game::RPC_LOGIN_REPLY));
            ExpectEcho(*c, 6, "reconnected");
        }
        ExpectEcho(*bystander, 7, std::string("bystander after ") + fc.name);
    }
}

TEST_F(SocketClientTest, TwoFramesInOneReadArriveInOrder) {
    GameServerProcess server({.faults = true});
    auto c = LoggedIn(3, server.port());
    size_t mark = trail.Mark();
    ASSERT_TRUE(c->WriteData(game::RPC_FAULT, FaultPayload(game::Fault::KIND_TWO_FRAMES, "twice")));
    ASSERT_TRUE(trail.WaitUntil([&](const std::vector<Ev>&) {
        int n = 0;
        for (const auto& e : trail.Since(mark)) n += e.rpc == game::RPC_ECHO_REPLY;
        return n == 2;
    }));
    std::vector<uint32_t> seqs;
    for (const auto& e : trail.Since(mark))
        if (e.rpc == game::RPC_ECHO_REPLY) seqs.push_back(EchoOf(e).seq());
    EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2}));
}

TEST_F(SocketClientTest, ConnectFailuresAndSendsWithoutAConnection) {
    // Refused: nothing listens on a port just released.
    auto refused = Client(21);
    refused->ConnectServer("127.0.0.1", bv::test::FreeLoopbackPort());
    ASSERT_TRUE(trail.WaitFor(21, E::ConnectError));
    EXPECT_FALSE(refused->IsConnected());

    // A name the resolver rejects without asking a name server (a label over 63 characters).
    log().clear();
    auto unresolvable = Client(22);
    unresolvable->ConnectServer(std::string(70, 'x') + ".invalid", 80);
    EXPECT_EQ(log().count(LogType::Error), 1u);
    EXPECT_EQ(NetworkManager::PendingEvents(), 0u) << "resolution failures produce no event";

    // Never connected: the send is an error and reported as a disconnect, every time.
    log().clear();
    auto never = Client(23);
    EXPECT_FALSE(never->WriteData(1, "x"));
    EXPECT_TRUE(log().contains(LogType::Error, "client.connected 23 ----->>false"));
    ASSERT_TRUE(trail.WaitFor(23, E::Disconnect));
    EXPECT_FALSE(never->WriteData(1, "x"));
    ASSERT_TRUE(trail.WaitFor(23, E::Disconnect));

    // Closed by the caller: later sends do nothing and report nothing.
    GameServerProcess server;
    auto closed = LoggedIn(24, server.port());
    closed->MarkUserClosed();
    closed->Close();
    log().clear();
    EXPECT_FALSE(closed->WriteData(1, "x"));
    EXPECT_EQ(log().count(LogType::Error), 0u);
    EXPECT_FALSE(trail.WaitFor(24, E::Disconnect, -1, 0.2));
}

// A server of the tests' own reads what the client puts on the wire.
TEST_F(SocketClientTest, FramesOnTheWireMatchTheFormat) {
    raw::Listener listener;
    raw::Socket peer;
    auto c = Accepted(listener, 31, peer);
    ASSERT_TRUE(trail.WaitFor(31, E::Connect));

    ASSERT_TRUE(c->WriteData(0x0102, "hello"));
    std::string header = peer.Receive(5);
    size_t length = (size_t(uint8_t(header[0])) << 8) | uint8_t(header[1]);
    EXPECT_EQ(uint8_t(header[2]), 1) << "the client always compresses";
    EXPECT_EQ(uint8_t(header[3]), 0x01);
    EXPECT_EQ(uint8_t(header[4]), 0x02);
    EXPECT_EQ(raw::Inflate(peer.Receive(length - 3)), "hello");

    ByteBuffer buffer;
    buffer.WriteInt(258);
    ASSERT_TRUE(c->SendMessage(buffer));
    EXPECT_TRUE(buffer.IsClosed());
    EXPECT_EQ(peer.Receive(6), std::string("\x04\x00\x02\x01\x00\x00", 6)) << "2-byte little-endian length, then the bytes";

    // Many sends in a row leave as whole frames in order.
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(c->WriteData(i, std::string(static_cast<size_t>(i * 13 % 3000), 'a' + i % 26)));
    for (int i = 0; i < 500; ++i) {
        auto f = peer.ReceiveFrame();
        ASSERT_EQ(f.rpc, i);
        ASSERT_EQ(raw::Inflate(f.payload), std::string(static_cast<size_t>(i * 13 % 3000), 'a' + i % 26));
    }

    // From the peer: flag 0 is taken as is, non-zero is inflated; one write, three frames.
    std::string frames = raw::Frame(500, "plain", false) + raw::Frame(501, "packed", true);
    std::string odd = raw::Frame(502, "flag two", true);
    odd[2] = 2;
    peer.Send(frames + odd);
    ASSERT_TRUE(trail.WaitFor(31, E::Message, 502));
    ASSERT_NE(trail.Find(31, E::Message, 500), nullptr);
    EXPECT_EQ(trail.Find(31, E::Message, 500)->bytes, "plain");
    EXPECT_EQ(trail.Find(31, E::Message, 501)->bytes, "packed");
    EXPECT_EQ(trail.Find(31, E::Message, 502)->bytes, "flag two");

    peer.reset();
    ASSERT_TRUE(trail.WaitFor(31, E::Disconnect));
    EXPECT_TRUE(log().contains(LogType::Error, "Connection 31 was closed by the server:>bytesRead < 1 Distype:>Disconnect"));
}

// A waiting loop that expects a reply watches the queue briefly. Bytes that make no event (half a
// frame) must not keep it spinning for the rest of its wait, and the rest of the frame still
// wakes it.
TEST_F(SocketClientTest, AWaiterSleepsThroughHalfAFrameAndWakesForTheRest) {
    raw::Listener listener;
    raw::Socket peer;
    auto c = Accepted(listener, 33, peer);
    ASSERT_TRUE(trail.WaitFor(33, E::Connect));
    const std::string frame = raw::Frame(700, "half and half", true);
    const int spinBefore = NetworkManager::WaitSpinMicroseconds();
    NetworkManager::SetWaitSpinMicroseconds(200);
    ASSERT_TRUE(c->WriteData(1, "a request"));  // so a reply is expected
    peer.Send(frame.substr(0, 6));

    auto threadCpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    };
    const double cpuBefore = threadCpu();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(NetworkManager::WaitForEvents(300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(299));
    EXPECT_LT(threadCpu() - cpuBefore, 0.1) << "the wait spun instead of sleeping";

    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.Send(frame.substr(6));
    });
    const auto woken = std::chrono::steady_clock::now();
    EXPECT_TRUE(NetworkManager::WaitForEvents(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - woken, std::chrono::milliseconds(2000));
    rest.join();
    NetworkManager::SetWaitSpinMicroseconds(spinBefore);
    ASSERT_TRUE(trail.WaitFor(33, E::Message, 700));
    EXPECT_EQ(trail.Last().bytes, "half and half");
}

// A thread waiting for the network reads its replies itself, so it gets them while the I/O
// thread is busy; and the I/O thread still reads for a loop that does not wait.
TEST_F(SocketClientTest, AWaiterTakesItsReplyStraightFromTheSocket) {
    GameServerProcess server;
    auto c = LoggedIn(51, server.port());
    auto io = NetIoThread::Shared();
    std::promise<void> blocked;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    asio::post(io->context(), [&blocked, released] {
        blocked.set_value();
        released.wait();
    });
    blocked.get_future().wait();
    ASSERT_TRUE(c->WriteData(game::RPC_ECHO, EchoPayload(5, "while the I/O thread is busy")));
    const bool got = trail.WaitFor(51, E::Message, game::RPC_ECHO_REPLY, 5);
    release.set_value();
    ASSERT_TRUE(got) << "the waiter did not read the reply itself";
    EXPECT_EQ(EchoOf(trail.Last()).seq(), 5u);

    ASSERT_TRUE(c->WriteData(game::RPC_ECHO, EchoPayload(6, "nobody waits")));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (NetworkManager::PendingEvents() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(trail.WaitFor(51, E::Message, game::RPC_ECHO_REPLY, 0));
    EXPECT_EQ(EchoOf(trail.Last()).seq(), 6u);
}

// A loop that waited once and then only runs (no more waits) still hears what arrives after: the
// sockets the waiter took go back to the I/O thread.
TEST_F(SocketClientTest, AfterTheLastWaitTheIoThreadReadsAgain) {
    raw::Listener listener;
    raw::Socket peer;
    auto c = Accepted(listener, 54, peer);
    ASSERT_TRUE(trail.WaitFor(54, E::Connect));
    NetworkManager::WaitForEvents(1);  // a wait with the connection open takes its socket
    peer.Send(raw::Frame(11, "while nobody waits", true));
    peer.reset();
    std::vector<NetEvent> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        NetworkManager::DispatchEvents([&](const NetEvent& e) {
            if (e.netId == 54) got.push_back(e);
        });
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].rpc, 11);
    EXPECT_EQ(got[0].bytes, "while nobody waits");
    EXPECT_EQ(got[1].eventId, E::Disconnect);
}

// Whoever reads a stretch of the stream, the waiter or the I/O thread, every frame reaches the
// queue once and in order, and the loss comes after the last of them.
TEST_F(SocketClientTest, FramesReadByTheWaiterAndTheIoThreadKeepTheirOrder) {
    raw::Listener listener;
    raw::Socket peer;
    auto c = Accepted(listener, 52, peer);
    ASSERT_TRUE(trail.WaitFor(52, E::Connect));
    constexpr int kFrames = 20000;
    auto payload = [](int i) { return std::string(static_cast<size_t>(i * 37 % 300), static_cast<char>('a' + i % 26)); };
    std::string stream;
    for (int i = 0; i < kFrames; ++i) stream += raw::Frame(static_cast<uint16_t>(i), payload(i), i % 3 != 0);

    std::thread writer([&] {
        // Pieces of any size, some with a pause after them: reads end anywhere in a frame.
        std::mt19937 rng(11);
        for (size_t pos = 0; pos < stream.size();) {
            size_t n = std::min<size_t>(stream.size() - pos, 1 + rng() % 9000);
            peer.Send(stream.substr(pos, n));
            pos += n;
            if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
        }
        peer.reset();
    });
    // The main thread waits at times (and reads) and is away at others (the I/O thread reads).
    std::mt19937 rng(12);
    std::vector<NetEvent> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        NetworkManager::DispatchEvents([&](const NetEvent& e) {
            if (e.netId == 52) got.push_back(e);
        });
        if (!got.empty() && got.back().eventId != E::Message) break;
        if (rng() % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        else
            NetworkManager::WaitForEvents(20);
    }
    writer.join();
    ASSERT_EQ(got.size(), static_cast<size_t>(kFrames) + 1);
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(got[i].eventId, E::Message) << "frame " << i;
        ASSERT_EQ(got[i].rpc, i) << "frame " << i;
        ASSERT_EQ(got[i].bytes, payload(i)) << "frame " << i;
    }
    EXPECT_EQ(got.back().eventId, E::Disconnect);
}

// Frames the socket cannot take yet (the peer is not reading) wait in the connection and leave
// in order once it can; the sender never blocks.
TEST_F(SocketClientTest, WhatAFullSocketCannotTakeLeavesLaterInOrder) {
    raw::Listener listener;
    raw::Socket peer;
    auto c = Accepted(listener, 53, peer);
    ASSERT_TRUE(trail.WaitFor(53, E::Connect));
    // Random bytes do not compress: 256 frames of 60,000 are far more than the socket buffers hold.
    std::mt19937 rng(21);
    std::vector<std::string> payloads(256, std::string(60000, '\0'));
    for (auto& p : payloads)
        for (auto& ch : p) ch = static_cast<char>(rng());
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < payloads.size(); ++i) ASSERT_TRUE(c->WriteData(static_cast<int>(i), payloads[i]));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a send waited for the peer";
    for (size_t i = 0; i < payloads.size(); ++i) {
        auto f = peer.ReceiveFrame();
        ASSERT_EQ(f.rpc, i);
        ASSERT_EQ(raw::Inflate(f.payload), payloads[i]) << "frame " << i;
    }
    // The connection still works both ways afterwards.
    ASSERT_TRUE(c->WriteData(900, "after"));
    EXPECT_EQ(raw::Inflate(peer.ReceiveFrame().payload), "after");
    peer.Send(raw::Frame(901, "back", true));
    ASSERT_TRUE(trail.WaitFor(53, E::Message, 901));
}

TEST_F(SocketClientTest, ReconnectingClosesThePreviousConnection) {
    raw::Listener listener;
    raw::Socket first;
    auto c = Accepted(listener, 41, first);
    ASSERT_TRUE(trail.WaitFor(41, E::Connect));
    // Half a frame waits in the receive buffer of the first connection.
    first.Send(raw::Frame(7, "never finished", false).substr(0, 6));

    c->ConnectServer("127.0.0.1", listener.port());
    raw::Socket second = listener.Accept();
    EXPECT_TRUE(first.PeerClosed()) << "the old socket is closed, not left open";
    ASSERT_TRUE(trail.WaitFor(41, E::Connect));
    second.Send(raw::Frame(8, "whole", false));
    ASSERT_TRUE(trail.WaitFor(41, E::Message, 8));
    EXPECT_EQ(trail.Last().bytes, "whole") << "the new connection starts with an empty receive buffer";
    EXPECT_EQ(trail.Find(41, E::Message, 7), nullptr);
    EXPECT_EQ(trail.Find(41, E::Disconnect), nullptr) << "replacing a connection is not a loss";

    // A message too long for its 2-byte length is refused whole.
    log().clear();
    EXPECT_FALSE(c->WriteMessage(std::string(65536, 'm')));
    EXPECT_TRUE(log().contains(LogType::Error, "do not fit the 2-byte length; nothing sent"));
    ASSERT_TRUE(c->WriteMessage("ok"));
    EXPECT_EQ(second.Receive(4), std::string("\x02\x00ok", 4));
}

}  // namespace
}  // namespace bv::fw::test
