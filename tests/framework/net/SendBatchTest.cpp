// Send batches: what one thread sends meanwhile (the frame loop: one frame) leaves in a few writes,
// in order, framed as single sends are; closes and losses in the middle of a batch; the frame loop
// opening and closing a batch per frame.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "framework/core/App.h"
#include "framework/net/ByteBuffer.h"
#include "framework/net/NetworkManager.h"
#include "framework/net/SendBatch.h"
#include "framework/net/SocketClient.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/net/NetTestSupport.h"
#include "tests/framework/net/RawFraming.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw::test {
namespace {

namespace E = NetEventId;
using namespace std::chrono_literals;

// Bytes the peer could read now, after waiting up to waitMs for the first of them.
size_t Readable(raw::Socket& peer, int waitMs) {
    pollfd p{peer.fd(), POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return 0;
    int n = 0;
    ::ioctl(peer.fd(), FIONREAD, &n);
    return static_cast<size_t>(n);
}

// Payloads of many sizes and kinds; some compress well, some not at all.
std::string Payload(int i) {
    std::string p(static_cast<size_t>((i * 977) % 6000), '\0');
    std::mt19937 rng(static_cast<unsigned>(i));
    for (size_t k = 0; k < p.size(); ++k) p[k] = i % 3 == 0 ? static_cast<char>(rng()) : static_cast<char>('a' + (k / 7 + i) % 26);
    return p;
}

class SendBatchTest : public bv::test::EngineTest {
protected:
    // A client connected to a peer of the tests' own.
    struct Pair {
        std::shared_ptr<SocketClient> client;
        raw::Socket peer;
    };
    Pair Connect(raw::Listener& listener, int netId) {
        Pair p{std::make_shared<SocketClient>(netId), {}};
        p.client->ConnectServer("127.0.0.1", listener.port());
        p.peer = listener.Accept();
        EXPECT_TRUE(trail.WaitFor(netId, E::Connect));
        return p;
    }
    std::shared_ptr<SocketClient> LoggedIn(int netId, int port) {
        auto c = std::make_shared<SocketClient>(netId);
        c->ConnectServer("127.0.0.1", port);
        EXPECT_TRUE(trail.WaitFor(netId, E::Connect));
        EXPECT_TRUE(c->WriteData(game::RPC_LOGIN, LoginPayload("batch" + std::to_string(netId))));
        EXPECT_TRUE(trail.WaitFor(netId, E::Message, game::RPC_LOGIN_REPLY));
        return c;
    }

    EventTrail trail;
};

TEST_F(SendBatchTest, TheFirstFrameLeavesAtOnceTheRestWhenTheBatchEnds) {
    raw::Listener listener;
    auto [client, peer] = Connect(listener, 1);
    {
        SendBatch::Scope batch;
        ASSERT_TRUE(client->WriteData(10, "first"));
        auto f = peer.ReceiveFrame();
        EXPECT_EQ(f.rpc, 10);
        EXPECT_EQ(raw::Inflate(f.payload), "first") << "a lone frame waits for nothing";

        ASSERT_TRUE(client->WriteData(11, "second"));
        EXPECT_EQ(Readable(peer, 100), 0u) << "later frames are held while the batch is open";
        ASSERT_TRUE(client->WriteMessage("third"));
    }
    auto second = peer.ReceiveFrame();
    EXPECT_EQ(second.rpc, 11);
    EXPECT_EQ(raw::Inflate(second.payload), "second");
    EXPECT_EQ(peer.Receive(7), std::string("\x05\x00third", 7));

    // Outside a batch every frame leaves at once again.
    ASSERT_TRUE(client->WriteData(12, "unbatched"));
    EXPECT_EQ(peer.ReceiveFrame().rpc, 12);
    ASSERT_TRUE(client->WriteData(13, "unbatched too"));
    EXPECT_EQ(peer.ReceiveFrame().rpc, 13);
}

TEST_F(SendBatchTest, HeldFramesLeaveEarlyWhenTheyWaitedOrGrewTooLong) {
    raw::Listener listener;
    auto [client, peer] = Connect(listener, 2);
    SendBatch::Scope batch;
    ASSERT_TRUE(client->WriteData(1, "leaves"));
    ASSERT_TRUE(client->WriteData(2, "held"));
    std::this_thread::sleep_for(5ms);
    // The next frame finds the held one waited too long: both go.
    ASSERT_TRUE(client->WriteData(3, "takes the held one along"));
    for (int rpc : {1, 2, 3}) EXPECT_EQ(peer.ReceiveFrame().rpc, rpc);

    // Two big messages pass 64 KiB together: they leave while the batch is open; the next one
    // is held again.
    const std::string big(40000, 'm');
    const std::string framed = std::string("\x40\x9c", 2) + big;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client->WriteMessage(big));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(peer.Receive(framed.size()), framed) << "message " << i;
    EXPECT_EQ(Readable(peer, 100), 0u);
    SendBatch::Flush();
    EXPECT_EQ(peer.Receive(framed.size()), framed);
}

TEST_F(SendBatchTest, CoalescedFramesAreFramedAndOrderedAsSingleSends) {
    raw::Listener listener;
    auto [client, peer] = Connect(listener, 3);
    log().clear();
    std::vector<std::string> expected;
    std::thread reader([&, &peer = peer] {
        // Reads while the batch is made, so a full socket never blocks the test.
        for (int i = 0; i < 301; ++i) {
            if (i == 150) {
                EXPECT_EQ(peer.Receive(6), std::string("\x04\x00\x02\x01\x00\x00", 6));
                continue;
            }
            auto f = peer.ReceiveFrame();
            int want = i < 150 ? i : i - 1;
            ASSERT_EQ(f.rpc, want);
            ASSERT_TRUE(f.compressed);
            ASSERT_EQ(raw::Inflate(f.payload), Payload(want)) << "frame " << want;
        }
    });
    {
        SendBatch::Scope batch;
        for (int i = 0; i < 300; ++i) {
            if (i == 150) {
                ByteBuffer buffer;
                buffer.WriteInt(258);
                ASSERT_TRUE(client->SendMessage(buffer));
                // A refused payload adds nothing: the frames around it stay whole.
                std::string noise(70000, '\0');
                std::mt19937 rng(4);
                for (auto& ch : noise) ch = static_cast<char>(rng());
                EXPECT_FALSE(client->WriteData(999, noise));
            }
            ASSERT_TRUE(client->WriteData(i, Payload(i)));
        }
    }
    reader.join();
    EXPECT_TRUE(log().contains(LogType::Error, "more than a frame holds (65532); nothing sent"));
    EXPECT_EQ(Readable(peer, 50), 0u) << "nothing more than what was sent";
}

TEST_F(SendBatchTest, ConnectionsInOneBatchKeepTheirOwnOrder) {
    GameServerProcess server;
    auto a = LoggedIn(11, server.port());
    auto b = LoggedIn(12, server.port());
    size_t mark = trail.Mark();
    {
        SendBatch::Scope batch;
        for (uint32_t seq = 1; seq <= 60; ++seq) {
            ASSERT_TRUE(a->WriteData(game::RPC_ECHO, EchoPayload(seq, "a" + std::string(seq * 11, 'a'))));
            ASSERT_TRUE(b->WriteData(game::RPC_ECHO, EchoPayload(1000 + seq, "b")));
        }
    }
    ASSERT_TRUE(trail.WaitUntil([&](const std::vector<NetEvent>&) { return trail.Since(mark).size() >= 120; }));
    std::vector<uint32_t> seqA, seqB;
    for (const auto& e : trail.Since(mark)) {
        ASSERT_EQ(e.rpc, game::RPC_ECHO_REPLY);
        game::Echo echo = EchoOf(e);
        if (e.netId == 11) {
            EXPECT_EQ(echo.data(), "a" + std::string(echo.seq() * 11, 'a')) << "a reused payload buffer kept old bytes";
            seqA.push_back(echo.seq());
        } else {
            EXPECT_EQ(echo.data(), "b");
            seqB.push_back(echo.seq() - 1000);
        }
    }
    std::vector<uint32_t> inOrder(60);
    for (uint32_t i = 0; i < 60; ++i) inOrder[i] = i + 1;
    EXPECT_EQ(seqA, inOrder);
    EXPECT_EQ(seqB, inOrder);
}

TEST_F(SendBatchTest, ClosingOrLosingAConnectionMidBatch) {
    raw::Listener listener;
    auto [closing, closingPeer] = Connect(listener, 21);
    auto [lost, lostPeer] = Connect(listener, 22);
    auto [other, otherPeer] = Connect(listener, 23);
    {
        SendBatch::Scope batch;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(closing->WriteData(i, "before close " + std::to_string(i)));
            ASSERT_TRUE(lost->WriteData(i, "never arrives"));
            ASSERT_TRUE(other->WriteData(i, "other " + std::to_string(i)));
        }
        // What was sent before the close leaves before it.
        closing->MarkUserClosed();
        closing->Close();
        log().clear();
        EXPECT_FALSE(closing->WriteData(9, "after close"));
        EXPECT_EQ(log().count(LogType::Error), 0u) << "a send after the scripts closed reports nothing";

        // The peer of another connection goes away while its frames are held (with unread bytes it
        // resets rather than closes).
        lostPeer.reset();
        ASSERT_TRUE(trail.WaitUntil([&](const std::vector<NetEvent>&) {
            return trail.Find(22, E::Disconnect) != nullptr || trail.Find(22, E::Exception) != nullptr;
        }));
        EXPECT_FALSE(lost->WriteData(9, "after the loss"));
    }
    for (int i = 0; i < 3; ++i) {
        auto f = closingPeer.ReceiveFrame();
        EXPECT_EQ(f.rpc, i);
        EXPECT_EQ(raw::Inflate(f.payload), "before close " + std::to_string(i));
    }
    EXPECT_TRUE(closingPeer.PeerClosed()) << "then the close, and nothing after it";
    for (int i = 0; i < 3; ++i) {
        auto f = otherPeer.ReceiveFrame();
        EXPECT_EQ(f.rpc, i);
        EXPECT_EQ(raw::Inflate(f.payload), "other " + std::to_string(i));
    }
    EXPECT_TRUE(other->IsConnected());
}

// Sends made from Update on a behaviour, like a script's: two per frame, so the held one waits
// behind nothing and only the frame's end sends it.
class Sender : public Behaviour {
public:
    explicit Sender(std::shared_ptr<SocketClient> client) : Behaviour(kUpdate | kLateUpdate), m_Client(std::move(client)) {}
    std::string_view typeName() const override { return "Sender"; }
    void Update() override {
        for (int i = 0; i < 2; ++i) m_Client->WriteData(m_Next++, "frame data");
    }
    void LateUpdate() override { readableAtLateUpdate = Readable(*peer, 50); }
    raw::Socket* peer = nullptr;
    size_t readableAtLateUpdate = 0;

private:
    std::shared_ptr<SocketClient> m_Client;
    int m_Next = 0;
};

TEST_F(SendBatchTest, TheFrameLoopSendsEachFramesHeldFramesAtItsEnd) {
    raw::Listener listener;
    auto [client, peer] = Connect(listener, 31);
    auto* global = GameObject::Create("Global");
    App::Instance().AddManager<NetworkManager>("NetworkManager");
    auto* sender = global->AddComponent<Sender>(client);
    sender->peer = &peer;
    const size_t oneFrame = raw::Frame(0, "frame data").size();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        engine().step();
        EXPECT_EQ(sender->readableAtLateUpdate, oneFrame) << "only the first frame left during the frame";
        EXPECT_EQ(peer.ReceiveFrame().rpc, frame * 2);
        EXPECT_EQ(peer.ReceiveFrame().rpc, frame * 2 + 1) << "the second left at its end";
    }
    EXPECT_FALSE(SendBatch::IsOpen()) << "between frames sends leave at once";
    App::Instance().RemoveManager("NetworkManager");
}

}  // namespace
}  // namespace bv::fw::test
