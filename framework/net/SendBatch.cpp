#include "framework/net/SendBatch.h"

#include "framework/net/SocketConnection.h"

namespace bv::fw {

namespace {

struct ThreadBatch {
    int depth = 0;
    // Connections that sent in this batch. Weak: a batch must not keep a closed connection (and
    // the I/O context it uses) alive.
    std::vector<std::weak_ptr<SocketConnection>> held;
};

thread_local ThreadBatch t_Batch;

bool SameOwner(const std::weak_ptr<SocketConnection>& a, const std::shared_ptr<SocketConnection>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void SendBatch::Begin() { ++t_Batch.depth; }

void SendBatch::End() {
    if (t_Batch.depth == 0) return;
    if (--t_Batch.depth == 0) Flush();
}

bool SendBatch::IsOpen() { return t_Batch.depth > 0; }

void SendBatch::Flush() {
    // Taken first, so the list cannot change under the loop; the next frame of each connection
    // leaves at once again.
    std::vector<std::weak_ptr<SocketConnection>> held;
    held.swap(t_Batch.held);
    for (auto& weak : held)
        if (auto c = weak.lock()) c->Flush();
    held.clear();
    // The emptied list keeps its capacity for the next frame.
    if (t_Batch.held.empty()) t_Batch.held.swap(held);
}

bool SendBatch::Enlist(const std::shared_ptr<SocketConnection>& connection) {
    // A handful of connections at most: a scan beats a set.
    for (const auto& weak : t_Batch.held)
        if (SameOwner(weak, connection)) return true;
    t_Batch.held.push_back(connection);
    return false;
}

}  // namespace bv::fw
