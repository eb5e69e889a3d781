#pragma once
// Holds back the sends one thread makes for a while (the frame loop: one frame), so each
// connection's frames of that time leave in a few writes instead of one system call each. The
// first frame of each connection leaves at once (a lone reply waits for nothing); the ones after
// it are gathered. Only the thread that opened a batch is held back; other threads' sends go out
// at once. Order on a connection never changes: held frames and later ones share its buffer.
#include <memory>
#include <utility>
#include <vector>

namespace bv::fw {

class SocketConnection;

class SendBatch {
public:
    // Nests; the outermost End sends what is held.
    static void Begin();
    static void End();
    static bool IsOpen();
    // Sends what this thread holds now, keeping the batch open (a waiting loop must not sleep on
    // replies to frames that have not left).
    static void Flush();
    // A frame for connection is being sent inside this thread's batch. False the first time in
    // the batch (send it now); true after that (hold it: Flush sends it).
    static bool Enlist(const std::shared_ptr<SocketConnection>& connection);

    // Begin for the life of the scope.
    class Scope {
    public:
        Scope() { Begin(); }
        ~Scope() { End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

}  // namespace bv::fw
