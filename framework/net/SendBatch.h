#pragma once
// Holds back the sends one thread makes for a while (the frame loop: one frame), so each
// connection's frames of that time leave in one write instead of one system call each. Only the
// thread that opened a batch is held back; other threads' sends go out at once. Order on a
// connection never changes: a held frame and any later one share the connection's buffer.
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
    // The connection holds frames of this thread's batch; Flush sends them.
    static void Hold(const std::shared_ptr<SocketConnection>& connection);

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
