#pragma once
// One connection event or received message, queued by the I/O thread for the main thread.
#include <string>

namespace bv::fw {

struct NetEvent {
    int netId = 0;
    int eventId = 0;
    int rpc = 0;        // message id; 0 for connection events
    std::string bytes;  // payload; empty for connection events
};

// Event ids and the Network script function each one reaches.
namespace NetEventId {
constexpr int Connect = 101;
constexpr int Exception = 102;
constexpr int Disconnect = 103;
constexpr int ConnectError = 104;
constexpr int Message = 1000;
}  // namespace NetEventId

}  // namespace bv::fw
