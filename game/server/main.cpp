// game_server [--host 127.0.0.1] [--port N] [--log FILE] [--log-messages] [--push-millis N] [--faults]
// Prints the bound port on its own line once it listens (--port 0 picks a free one); SIGTERM or
// SIGINT stops it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameServer.h"
#include "game.pb.h"

namespace {

// Returns the exit status for a bad command line, so that main can write return usage(...).
int usage(const char* why) {
    std::fprintf(stderr, "game_server: %s\nusage: game_server [--host ADDR] [--port N] [--log FILE] [--log-messages] [--push-millis N] [--faults]\n",
                 why);
    return 2;
}

// Takes the whole string or nothing: "80x" stops at x and is refused, and so is an empty string.
// On overflow strtol returns the largest or smallest long, which the range check refuses for the
// limits used here. out is left as it was on failure.
bool number(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    game::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value matches no branch below and ends in the "incomplete
        // argument" message.
        bool hasValue = i + 1 < argc;
        long v = 0;
        if (arg == "--faults") {
            options.faults = true;
        } else if (arg == "--log-messages") {
            options.logMessages = true;
        } else if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!number(argv[++i], 0, 65535, v)) return usage("--port takes 0 to 65535");
            options.port = static_cast<int>(v);
        } else if (arg == "--log" && hasValue) {
            options.logPath = argv[++i];
        } else if (arg == "--push-millis" && hasValue) {
            if (!number(argv[++i], 10, 3600000, v)) return usage("--push-millis takes 10 to 3600000");
            options.push = std::chrono::milliseconds(v);
        } else {
            return usage(("unknown or incomplete argument " + arg).c_str());
        }
    }
    // Declared before the server, which keeps a reference to it and is destroyed first.
    game::ServerLog log;
    if (!log.Open(options.logPath)) return usage(("cannot open --log " + options.logPath).c_str());
    asio::io_context io;
    game::GameServer server(io, options, log);
    int port = server.Listen();
    if (port == 0) return 1;
    std::printf("%d\n", port);
    // Output to a pipe is buffered, so without the flush a parent waiting for the port would see
    // nothing while run() blocks.
    std::fflush(stdout);
    // Returns when no work is pending, which Stop brings about by closing the acceptor and the
    // sessions and cancelling the signal wait.
    io.run();
    log.Line("stopped");
    google::protobuf::ShutdownProtobufLibrary();
    return 0;
}
