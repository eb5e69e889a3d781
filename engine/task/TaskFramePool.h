#pragma once
// Memory of frame-task coroutine frames. Tasks start and end by the thousand every frame; taking
// their frames from per-thread free lists over large chunks keeps a warmed game from allocating
// per task start and lays frames started together side by side, so a frame pass walks memory in
// order. Chunks are kept for the process (a frame may be freed on another thread than the one that
// made it); under AddressSanitizer frames come straight from the heap so stale ones are caught.
#include <cstddef>

namespace bv {

class TaskFramePool {
public:
    // Frames above this size go to the heap (a frame that holds large locals is rare).
    static constexpr size_t kMaxPooledBytes = 1024;

    static void* Allocate(size_t bytes);
    static void Free(void* block, size_t bytes);

    // Chunks of pooled memory taken so far by every thread (for tests: a warmed run takes none).
    static size_t ChunkCount();
    static constexpr size_t kChunkBytes = 64 * 1024;
};

}  // namespace bv
