// NetworkManager as the scripts use it: the per-frame drain into the Network table, sends and
// closes from Lua against the sample server, JSON posts against nginx, ByteBuffer and Converter.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/net/NetworkManager.h"
#include "framework/net/SocketClient.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/net/NetTestSupport.h"
#include "tests/framework/scripting/ScriptingFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/WebPump.h"

namespace bv::fw::test {
namespace {

// Base for the tests below: a Lua state with the test scripts, a registered NetworkManager and the
// NetTest script, whose callsText() gives the calls made to the Network table as text. Most tests
// queue events or start connections, step frames and compare that text.
class NetworkManagerTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // The queue is reached through static functions and outlives a single test, so whatever an
        // earlier test left is drained into an empty handler first.
        NetworkManager::DispatchEvents([](const NetEvent&) {});
        WriteTestScriptsPackage();
        ASSERT_TRUE(StartLua());
        App::Instance().AddManager<NetworkManager>("NetworkManager");
        ASSERT_EQ(Run("require 'NetTest'"), "");
    }
    NetworkManager& net() { return *App::Instance().GetManager<NetworkManager>("NetworkManager"); }
    // Run gives back an error text, empty on success, and not the script's results. The text
    // therefore goes through a Lua global.
    std::string Calls() {
        EXPECT_EQ(Run("text = callsText()"), "");
        return Global("text");
    }
    // Frames until the calls contain text, waiting for the network between frames.
    bool FramesUntilCalled(const std::string& text, double seconds = 10) {
        // The limit is checked after the text, so a call that arrived in the last frame still
        // counts.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (Calls().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // This returns early when an event is queued and otherwise after 20 ms, so web
            // requests keep being polled while the sockets are quiet.
            NetworkManager::WaitForEvents(20);
            WebRequest::PollAll();
            engine().step();
        }
        return true;
    }
};

// The ids select the function: 101 is OnConnect, 102 OnException, 103 OnDisconnect, 104
// OnConnectError and 1000 OnMessageDispatch, which gets the rpc and the payload as well.
TEST_F(NetworkManagerTest, EachEventReachesItsScriptFunctionInTheNextFrame) {
    NetworkManager::AddEvent(1, 101, 0, "");
    NetworkManager::AddEvent(2, 102, 0, "");
    NetworkManager::AddEvent(3, 103, 0, "");
    NetworkManager::AddEvent(4, 104, 0, "");
    NetworkManager::AddEvent(5, 1000, 1234, std::string("a\0b", 3));
    // The length 3 keeps the NUL inside the payload; the expected text below shows that it reaches
    // the script uncut.
    NetworkManager::AddEvent(6, 555, 0, "");  // unknown ids are dropped
    // Scripts can queue events too. A payload left out arrives as an empty string, and a ByteArray
    // is accepted in place of a string.
    ASSERT_EQ(Run("NetworkManager.AddEvent(7, 1000, 9) NetworkManager.AddEvent(8, 101, 0, ByteArray.New('x'))"), "");
    EXPECT_EQ(Calls(), "") << "nothing before the frame";
    engine().step();
    EXPECT_EQ(Calls(),
              "OnConnect 1\nOnException 2\nOnDisconnect 3\nOnConnectError 4\n"
              "OnMessageDispatch 5 1234 string \"a\\0b\"\nOnMessageDispatch 7 9 string \"\"\nOnConnect 8");
    // Zero also covers the event with id 555: it was taken off the queue although no function was
    // called for it.
    EXPECT_EQ(NetworkManager::PendingEvents(), 0u);
}

TEST_F(NetworkManagerTest, EventsAddedDuringTheDrainAreHandledInTheSameFrame) {
    // The handler calls AddEvent from inside the drain, on the thread that is draining. That has
    // to work without blocking, although the next test shows other threads being held off at that
    // moment.
    ASSERT_EQ(Run("onConnect = function(id) if id == 1 then NetworkManager.AddEvent(2, 103, 0) end end"), "");
    NetworkManager::AddEvent(1, 101, 0, "");
    engine().step();
    EXPECT_EQ(Calls(), "OnConnect 1\nOnDisconnect 2");
}

TEST_F(NetworkManagerTest, ProducersWaitWhileTheDrainHoldsTheLock) {
    NetworkManager::AddEvent(1, 101, 0, "");
    std::atomic<bool> added{false};
    std::thread producer;
    // The handler starts a second thread that tries to queue an event, then gives it 100 ms. As
    // long as the handler has not returned, that AddEvent must not finish.
    NetworkManager::DispatchEvents([&](const NetEvent&) {
        producer = std::thread([&] {
            NetworkManager::AddEvent(2, 101, 0, "");
            added = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(added) << "an I/O thread queued an event while the scripts handled the batch";
    });
    // The join has to come after DispatchEvents: inside the handler it would wait for a thread
    // that is itself waiting for the drain to end.
    producer.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(NetworkManager::PendingEvents(), 1u) << "it waits for the next drain";
}

// Processor time of the calling thread, not wall time. Sleeping adds almost nothing to it while
// spinning adds its full length, which lets the test below tell the two apart.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The hand-off to a waiting loop: with and without the watch for replies before sleeping, an
// event queued from another thread at any moment wakes the waiter at once (a lost wake-up would
// cost the whole timeout), and an empty queue lets it sleep out its time without spinning through
// it.
TEST_F(NetworkManagerTest, WaitersWakeForEveryEventAndSleepOutAnEmptyQueue) {
    using Clock = std::chrono::steady_clock;
    // The setting is static and would carry over into later tests, so it is saved here and put
    // back at the end.
    const int spinBefore = NetworkManager::WaitSpinMicroseconds();
    for (int spin : {0, 50, 200}) {
        SCOPED_TRACE(spin);
        NetworkManager::SetWaitSpinMicroseconds(spin);
        for (bool sent : {false, true}) {
            SCOPED_TRACE(sent ? "after a send" : "listening only");
            // After NoteSent a reply is expected, which is when the waiter watches the queue
            // before it sleeps.
            if (sent) NetworkManager::NoteSent();
            auto start = Clock::now();
            const double cpu = ThreadCpuSeconds();
            EXPECT_FALSE(NetworkManager::WaitForEvents(30));
            // One millisecond less than the 30 asked for, as slack for timer rounding.
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29)) << "an empty queue is slept out";
            // 15 ms is half of the wait. Even the longest watch, 200 microseconds, stays far below
            // it, while a wait that spun throughout would use about 30 ms.
            EXPECT_LT(ThreadCpuSeconds() - cpu, 0.015) << "the wait spun instead of sleeping";
        }

        // Producers at delays around the watch: before, during and after it.
        const int delaysMicros[] = {0, 10, 40, 120, 400, 3000};
        // Each delay comes up ten times per spin value. Odd rounds call NoteSent, which pairs it
        // with the delays of 10, 120 and 3000 microseconds; 0, 40 and 400 run in the even rounds.
        for (int round = 0; round < 60; ++round) {
            const int delay = delaysMicros[round % 6];
            if (round % 2) NetworkManager::NoteSent();  // a reply is due: the waiter watches
            std::thread producer([delay, round] {
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                NetworkManager::AddEvent(round, 101, 0, "");
            });
            auto start = Clock::now();
            EXPECT_TRUE(NetworkManager::WaitForEvents(5000));
            // The limit lies between a prompt wake-up and the 5 s timeout, with room for a busy
            // machine.
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "woken late, round " << round;
            producer.join();
            int got = -1;
            // The netId carries the round number, so an event from another round would not pass
            // for this one.
            NetworkManager::DispatchEvents([&](const NetEvent& e) { got = e.netId; });
            EXPECT_EQ(got, round);
        }
    }
    NetworkManager::SetWaitSpinMicroseconds(spinBefore);
}

// Three events are queued and the handler throws on the second. Events 1 and 2 count as handled,
// so one is still pending; event 4 then lines up behind event 3, and the second drain sees 3 and
// 4.
TEST_F(NetworkManagerTest, AHandlerThatThrowsLeavesTheLaterEventsQueued) {
    for (int id = 1; id <= 3; ++id) NetworkManager::AddEvent(id, 101, 0, std::string(100, 'x'));
    std::vector<int> seen;
    EXPECT_THROW(NetworkManager::DispatchEvents([&](const NetEvent& e) {
                     seen.push_back(e.netId);
                     if (e.netId == 2) throw std::runtime_error("handler failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(NetworkManager::PendingEvents(), 1u);
    NetworkManager::AddEvent(4, 101, 0, "");
    NetworkManager::DispatchEvents([&](const NetEvent& e) { seen.push_back(e.netId); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4})) << "each event once, in order";
}

TEST_F(NetworkManagerTest, ScriptsConnectLogInAndCloseAgainstTheGameServer) {
    GameServerProcess server;
    // LoginRequest{account = "lua"} in protocol-buffer bytes.
    ASSERT_EQ(Run("onConnect = function(id) App.NetworkManager:SendData(id, 1001, '\\10\\3lua') end "
                  "onMessage = function(id, rpc, p) if rpc == 1002 then loginReply = p end end "
                  "App.NetworkManager:Connect(3, '127.0.0.1', " + std::to_string(server.port()) + ")"),
              "");
    // One wait covers the whole chain: the connect event runs onConnect, which sends the login,
    // and the reply runs onMessage, which keeps the payload in loginReply for the check below.
    ASSERT_TRUE(FramesUntilCalled("OnMessageDispatch 3 1002")) << Calls();
    EXPECT_NE(Calls().find("OnConnect 3"), std::string::npos);
    game::LoginReply reply;
    ASSERT_TRUE(reply.ParseFromString(Global("loginReply")));
    EXPECT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.nickname(), "Guest_lua");
    // Lua escapes are decimal: 10 is the protocol-buffer tag of field 1 with a length-delimited
    // value, 1 is the length and z the content. The payload goes in as a ByteArray this time,
    // where the login used a string.
    EXPECT_EQ(Run("local ok = App.NetworkManager:SendData(3, 1003, ByteArray.New('\\10\\1z')) assert(ok == true)"), "");
    ASSERT_TRUE(FramesUntilCalled("OnMessageDispatch 3 1004")) << Calls();

    // Cleared so that the error count below covers just the close and the send after it.
    log().clear();
    // Both calls are in one script chunk, so no frame runs between them and the send meets a
    // connection closed a moment ago.
    ASSERT_EQ(Run("App.NetworkManager:Close(3) sentAfterClose = App.NetworkManager:SendData(3, 1003, 'x')"), "");
    EXPECT_EQ(Global("sentAfterClose"), "false");
    EXPECT_TRUE(log().contains(LogType::Info, "Close network 3"));
    EXPECT_TRUE(log().contains(LogType::Info, "Socket client has been closed! 3"));
    EXPECT_EQ(log().count(LogType::Error), 0u) << "a send after Close reports nothing";
    // Three frames give a queued disconnect event the chance to reach the scripts, so its absence
    // means that closing from the script's side does not report one.
    engine().runFrames(3);
    EXPECT_EQ(Calls().find("OnDisconnect 3"), std::string::npos);
}

TEST_F(NetworkManagerTest, FailuresReachTheScriptsAsEvents) {
    // The port has no listener, so the connect is refused.
    int refused = bv::test::FreeLoopbackPort();
    ASSERT_EQ(Run("App.NetworkManager:Connect(4, '127.0.0.1', " + std::to_string(refused) + ") "
                  "neverSent = App.NetworkManager:SendData(5, 1, 'x')"),
              "");
    // The send returns false at once, and the script also hears of it later through the
    // OnDisconnect event checked below.
    EXPECT_EQ(Global("neverSent"), "false");
    ASSERT_TRUE(FramesUntilCalled("OnConnectError 4")) << Calls();
    EXPECT_NE(Calls().find("OnDisconnect 5"), std::string::npos) << "a send on a netId never connected";
    EXPECT_TRUE(log().contains(LogType::Error, "client.connected 5 ----->>false"));
    // Bad arguments are script errors, not crashes.
    EXPECT_NE(Run("App.NetworkManager:SendData('x', 1, 'y')"), "");
    // The number 5 stands where the other calls pass the owner table or nil, and no function
    // follows it. Run returns a non-empty error text.
    EXPECT_NE(Run("App.NetworkManager:HttpPostCall('http://127.0.0.1:1/', '{}', 5)"), "");
}

TEST_F(NetworkManagerTest, JsonPostsCallBackWithTheResponseBody) {
    if (!bv::test::NginxServer::IsAvailable()) GTEST_SKIP() << "nginx is not installed";
    bv::test::NginxServer nginx;
    std::string url = nginx.echoUrl();
    int refused = bv::test::FreeLoopbackPort();
    // With an owner, the function gets the owner first and then the body; with nil it gets the
    // body alone. The third post goes to a port without a listener. The escapes 195 and 182 are
    // the UTF-8 bytes C3 B6, compared again below.
    ASSERT_EQ(Run("owner = { name = 'owner' } "
                  "App.NetworkManager:HttpPostCall('" + url + "', '{\"hello\":\"w\\195\\182rld\"}', owner, "
                  "  function(self, body) withTable = self.name .. ' ' .. body end) "
                  "App.NetworkManager:HttpPostCall('" + url + "', '[1,2]', nil, function(body) withoutTable = body end) "
                  "App.NetworkManager:HttpPostCall('http://127.0.0.1:" + std::to_string(refused) + "/', '{}', nil, "
                  "  function(body) failed = '<' .. body .. '>' end)"),
              "");
    ASSERT_TRUE(bv::test::PumpWeb([&] {
        engine().step();
        // The three posts may finish in any order, so the wait ends when all have called back. A
        // global not yet set reads as the text nil.
        return Global("withTable") != "nil" && Global("withoutTable") != "nil" && Global("failed") != "nil";
    }));
    EXPECT_EQ(Global("withTable"), "owner {\"hello\":\"w\xC3\xB6rld\"}");
    EXPECT_EQ(Global("withoutTable"), "[1,2]");
    // The angle brackets set an empty body apart from a callback that was not made.
    EXPECT_EQ(Global("failed"), "<>") << "a transport failure delivers an empty body";
    std::string access = nginx.accessLog();
    EXPECT_NE(access.find("\"POST /echo"), std::string::npos) << access;
}

TEST_F(NetworkManagerTest, CallMethodOnInitAndUnloadCallTheNetworkTable) {
    ASSERT_EQ(Run("App.NetworkManager:CallMethod('Custom', 1, 'two') App.NetworkManager:OnInit() "
                  "App.NetworkManager:Unload()"),
              "");
    // CallMethod passes its extra arguments on to the named function, while OnInit and Unload
    // reach theirs through the manager's own methods.
    EXPECT_EQ(Calls(), "Custom 1 two\nStart(0 args)\nUnload");
    // The record keeps growing, so the call from C++ shows up as a second Start after the Unload.
    net().OnInit();
    EXPECT_NE(Calls().find("Start(0 args)\nUnload\nStart(0 args)"), std::string::npos);
}

TEST_F(NetworkManagerTest, ByteBufferAndConverterFromScripts) {
    // The raw literal passes the escapes to Lua unchanged. The writes add up to 44 bytes: the
    // string takes 2 bytes beyond its three UTF-8 bytes, and the byte blocks take 4 beyond their
    // two. The float starts at byte 16, after 1 + 2 + 4 + 8 = 15 others, and 1.0 is 3F800000 in
    // hex, or 63, 128, 0, 0. Reads have to follow the order of the writes.
    ASSERT_EQ(Run(R"(
        local w = ByteBuffer.New()
        w:WriteByte(255) w:WriteShort(513) w:WriteInt(-1) w:WriteLong(4294967296)
        w:WriteFloat(1.0) w:WriteDouble(0.5) w:WriteString('hé') w:WriteBytes('\0\1') w:WriteBuffer(ByteArray.New('zz'))
        local bytes = w:ToBytes()
        assert(type(bytes) == 'string' and #bytes == 1 + 2 + 4 + 8 + 4 + 8 + 5 + 6 + 6, #bytes)
        assert(bytes:sub(16, 19) == '\63\128\0\0', 'float big-endian')
        local r = ByteBuffer.New(bytes)
        assert(r:ReadByte() == 255) assert(r:ReadShort() == 513) assert(r:ReadInt() == -1)
        assert(r:ReadLong() == 4294967296) assert(r:ReadFloat() == 1.0) assert(r:ReadDouble() == 0.5)
        assert(r:ReadString() == 'hé') assert(r:ReadBytes() == '\0\1')
        local buf = r:ReadBuffer()
        assert(buf.Length == 2 and buf:ToString() == 'zz')
        local ok, err = pcall(function() return r:ReadInt() end)
        assert(not ok and err:find('end of stream'), err)
        ok, err = pcall(function() return w:ReadByte() end)
        assert(not ok and err:find('a writer buffer cannot be read'), err)
        ok, err = pcall(function() return r:WriteByte(1) end)
        assert(not ok and err:find('a reader buffer cannot be written'), err)
        ok, err = pcall(function() return w:WriteByte(256) end)
        assert(not ok, 'a byte is 0..255')
        w:Close()
        ok, err = pcall(function() return w:ToBytes() end)
        assert(not ok and err:find('closed'), err)
        assert(ByteBuffer.New(nil):ToBytes() == '', 'nil data makes a writer')
        assert(Converter.swapByteOrder(0x1234) == 0x3412)
        assert(Converter.GetBigEndian(0x3412) == 0x1234)
    )"),
              "");
}

TEST_F(NetworkManagerTest, DestroyingTheManagerClosesItsConnections) {
    GameServerProcess server;
    net().Connect(9, "127.0.0.1", server.port());
    ASSERT_TRUE(FramesUntilCalled("OnConnect 9"));
    // The connection is left open on purpose, so that removing the manager has something to close.
    App::Instance().RemoveManager("NetworkManager");
    // The log is checked after two more frames, so the test does not ask for the closing to be
    // done when RemoveManager returns.
    engine().runFrames(2);
    EXPECT_TRUE(log().contains(LogType::Info, "Socket client has been closed! 9"));
    EXPECT_TRUE(log().contains(LogType::Info, "~NetworkManager was destroy"));
}

}  // namespace
}  // namespace bv::fw::test
