// The sample game server through a client of the tests' own (blocking sockets, plain zlib): the
// protocol, rooms and pushes, what it does with bad frames, and how it starts and stops.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "game.pb.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/net/RawFraming.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

// A parse failure is recorded with EXPECT, so the test goes on with whatever M holds by then.
template <class M>
M Parse(const std::string& bytes) {
    M m;
    EXPECT_TRUE(m.ParseFromString(bytes));
    return m;
}

// Opens a connection, logs in and hands the open socket to the caller, who owns it. Any frames
// that arrive before the login reply are dropped by ReceiveMessage. A refused login fails the test
// but still returns the socket.
raw::Socket LoggedIn(int port, const std::string& account, game::LoginReply* reply = nullptr) {
    raw::Socket s = raw::Socket::Connect(port);
    game::LoginRequest login;
    login.set_account(account);
    s.Send(raw::Frame(game::RPC_LOGIN, login.SerializeAsString()));
    auto r = Parse<game::LoginReply>(s.ReceiveMessage(game::RPC_LOGIN_REPLY));
    EXPECT_TRUE(r.ok()) << r.error();
    if (reply) *reply = r;
    return s;
}

TEST(GameServer, GuestLoginEchoAndErrors) {
    GameServerProcess server;
    raw::Socket anonymous = raw::Socket::Connect(server.port());
    game::Echo echo;
    echo.set_seq(3);
    // The explicit length 7 (NUL, five letters, 0xff) keeps the leading NUL; built from the
    // literal alone, the string would be empty. The data shows that echoes are binary-safe.
    echo.set_data(std::string("\0bytes\xff", 7));
    anonymous.Send(raw::Frame(game::RPC_ECHO, echo.SerializeAsString()));
    auto refused = Parse<game::Error>(anonymous.ReceiveMessage(game::RPC_ERROR));
    EXPECT_EQ(refused.rpc(), unsigned(game::RPC_ECHO));
    EXPECT_EQ(refused.message(), "log in first");

    struct Case {
        const char* account;
        bool ok;
    };
    // Each name gets a connection of its own, so one refusal cannot affect the next case. The last
    // refused name has 33 characters. The accepted one mixes upper and lower case, an underscore,
    // a dash and a digit.
    for (const Case& c : {Case{"", false}, Case{"has space", false}, Case{"x'; DROP", false},
                          Case{"thirty-three-characters-long-name", false}, Case{"Ok_name-1", true}}) {
        raw::Socket s = raw::Socket::Connect(server.port());
        game::LoginRequest login;
        login.set_account(c.account);
        s.Send(raw::Frame(game::RPC_LOGIN, login.SerializeAsString()));
        auto r = Parse<game::LoginReply>(s.ReceiveMessage(game::RPC_LOGIN_REPLY));
        EXPECT_EQ(r.ok(), c.ok) << c.account;
        if (c.ok) EXPECT_EQ(r.nickname(), std::string("Guest_") + c.account);
        else EXPECT_FALSE(r.error().empty()) << c.account;
    }

    game::LoginReply reply;
    raw::Socket s = LoggedIn(server.port(), "echoer", &reply);
    EXPECT_GT(reply.player_id(), 0u);
    EXPECT_GT(reply.server_time(), 0);
    // Uncompressed frames are read as well; replies always come compressed.
    s.Send(raw::Frame(game::RPC_ECHO, echo.SerializeAsString(), false));
    // ReceiveMessage would inflate the payload and hide the flag, so raw frames are read here and
    // others, such as pushes, are skipped by hand.
    auto f = s.ReceiveFrame();
    while (f.rpc != game::RPC_ECHO_REPLY) f = s.ReceiveFrame();
    EXPECT_TRUE(f.compressed);
    auto back = Parse<game::Echo>(raw::Inflate(f.payload));
    EXPECT_EQ(back.seq(), 3u);
    EXPECT_EQ(back.data(), echo.data());

    // The session stays usable after an unknown rpc: the next request on the same socket is
    // answered too.
    s.Send(raw::Frame(4242, ""));
    EXPECT_EQ(Parse<game::Error>(s.ReceiveMessage(game::RPC_ERROR)).message(), "unknown rpc 4242");
    // Faults are refused unless the server was started with --faults.
    s.Send(raw::Frame(game::RPC_FAULT, ""));
    EXPECT_EQ(Parse<game::Error>(s.ReceiveMessage(game::RPC_ERROR)).message(), "unknown rpc 9001");
}

TEST(GameServer, RoomsBroadcastToEveryMember) {
    GameServerProcess server;
    raw::Socket a = LoggedIn(server.port(), "ann");
    raw::Socket b = LoggedIn(server.port(), "bob");
    game::JoinRoom join;
    join.set_room("lobby");
    a.Send(raw::Frame(game::RPC_JOIN_ROOM, join.SerializeAsString()));
    // Reading this state before bob joins fixes the order: ann sees one member first and two
    // afterwards.
    EXPECT_EQ(Parse<game::RoomState>(a.ReceiveMessage(game::RPC_ROOM_STATE)).members_size(), 1);
    b.Send(raw::Frame(game::RPC_JOIN_ROOM, join.SerializeAsString()));
    // The joiner gets the new state as well as the member already there. ASSERT stops the test
    // here, since the later checks make no sense without both in the room.
    for (raw::Socket* s : {&a, &b}) {
        auto state = Parse<game::RoomState>(s->ReceiveMessage(game::RPC_ROOM_STATE));
        ASSERT_EQ(state.members_size(), 2);
        EXPECT_NE(state.joined(), 0u);
    }
    game::RoomSay say;
    say.set_text("hi all");
    b.Send(raw::Frame(game::RPC_ROOM_SAY, say.SerializeAsString()));
    // The speaker hears the message too, so both sockets are read.
    for (raw::Socket* s : {&a, &b}) {
        auto msg = Parse<game::RoomMessage>(s->ReceiveMessage(game::RPC_ROOM_MESSAGE));
        EXPECT_EQ(msg.room(), "lobby");
        EXPECT_EQ(msg.nickname(), "Guest_bob");
        EXPECT_EQ(msg.text(), "hi all");
    }
    // Leaving, or dropping the connection, tells the others.
    b.reset();
    // Ann has already read the states for both joins, so the next one must come from bob's closed
    // connection.
    auto state = Parse<game::RoomState>(a.ReceiveMessage(game::RPC_ROOM_STATE));
    EXPECT_EQ(state.members_size(), 1);
    EXPECT_NE(state.left(), 0u);
}

TEST(GameServer, PushesArriveAfterLogin) {
    // At 30 ms between pushes, two of them arrive quickly; the default of 3000 ms would make the
    // test wait for seconds.
    GameServerProcess server({.faults = false, .pushMillis = 30});
    raw::Socket s = LoggedIn(server.port(), "pushed");
    auto first = Parse<game::Push>(s.ReceiveMessage(game::RPC_PUSH));
    auto second = Parse<game::Push>(s.ReceiveMessage(game::RPC_PUSH));
    EXPECT_EQ(first.seq(), 1u);
    EXPECT_EQ(second.seq(), 2u);
    // This server was started for this test and has one session, so the count is exactly 1.
    EXPECT_EQ(first.online(), 1u);
    EXPECT_LE(first.server_time(), second.server_time());
}

TEST(GameServer, ABadFrameEndsOnlyThatSession) {
    GameServerProcess server;
    raw::Socket good = LoggedIn(server.port(), "good");
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string corrupt = raw::Frame(game::RPC_ECHO, "x", false);
    // Byte 2 is the flag, right after the two length bytes. The frame was built uncompressed, so
    // its length and rpc stay valid and the payload alone is at fault.
    corrupt[2] = 1;  // flagged compressed, but not DEFLATE
    // The first case claims a length of 2, less than the 3 bytes that the flag and the rpc take.
    // Its size is given as 4 because the bytes contain NULs.
    for (const Case& c : {Case{"length below 3", std::string("\x00\x02\x01\x00", 4)}, Case{"corrupt DEFLATE", corrupt}}) {
        raw::Socket bad = LoggedIn(server.port(), "bad");
        bad.Send(c.bytes);
        EXPECT_TRUE(bad.PeerClosed()) << c.name;
    }
    game::Echo echo;
    echo.set_seq(9);
    // This session was opened before the bad ones, so its echo shows that it outlived both of
    // them.
    good.Send(raw::Frame(game::RPC_ECHO, echo.SerializeAsString()));
    EXPECT_EQ(Parse<game::Echo>(good.ReceiveMessage(game::RPC_ECHO_REPLY)).seq(), 9u);
    EXPECT_NE(server.log().find("bad frame"), std::string::npos) << server.log();
}

TEST(GameServer, StopsOnSigtermAndRefusesBadArguments) {
    GameServerProcess server;
    raw::Socket s = LoggedIn(server.port(), "leaving");
    EXPECT_EQ(server.Stop(), 0) << "SIGTERM is a clean stop";
    EXPECT_TRUE(s.PeerClosed());
    EXPECT_NE(server.log().find("stopped"), std::string::npos);

    bv::test::TempDir dir("bv-game-server-args");
    std::string log = (dir.path() / "out.log").string();
    // The port 70000 is above the 16-bit limit of 65535, and the second list leaves out the value
    // that --port needs. The lists are copied into args, so the loop can change them.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "70000"}, {"--port"}, {"--host", "localhost"},
                                          {"--push-millis", "0"}, {"--bogus"}}) {
        // The path goes in front as the program name, which makes args[1] the option shown when a
        // case fails.
        args.insert(args.begin(), GameServerProcess::ExecutablePath());
        int status = bv::test::RunProgram(args, log);
        EXPECT_NE(status, 0) << args[1];
    }
}

}  // namespace
}  // namespace bv::fw::test
