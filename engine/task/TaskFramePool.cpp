#include "engine/task/TaskFramePool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BV_TASK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BV_TASK_POOL_OFF 1
#endif
#endif

namespace bv {

namespace {

std::atomic<size_t> g_ChunkCount{0};

#if !defined(BV_TASK_POOL_OFF)
// Size classes of 32 bytes: a frame task's frame is a few hundred bytes, so little is wasted.
constexpr size_t kGrain = 32;
constexpr size_t kClasses = TaskFramePool::kMaxPooledBytes / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadPool {
    FreeBlock* free[kClasses] = {};
    char* bump = nullptr;
    char* bumpEnd = nullptr;
};

thread_local ThreadPool t_Pool;

// Every chunk stays reachable for the process, so leak checkers see no loss and a block freed on
// another thread never points into released memory.
void KeepChunk(void* chunk) {
    static std::mutex mutex;
    static auto* chunks = new std::vector<void*>();
    std::lock_guard lock(mutex);
    chunks->push_back(chunk);
    g_ChunkCount.fetch_add(1, std::memory_order_relaxed);
}

size_t ClassOf(size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }
#endif

}  // namespace

void* TaskFramePool::Allocate(size_t bytes) {
#if defined(BV_TASK_POOL_OFF)
    return ::operator new(bytes);
#else
    if (bytes == 0 || bytes > kMaxPooledBytes) return ::operator new(bytes);
    ThreadPool& pool = t_Pool;
    const size_t cls = ClassOf(bytes);
    if (FreeBlock* block = pool.free[cls]) {
        pool.free[cls] = block->next;
        return block;
    }
    const size_t rounded = (cls + 1) * kGrain;
    if (static_cast<size_t>(pool.bumpEnd - pool.bump) < rounded) {
        // The tail of the old chunk is too small for this class: it serves the next smaller asks.
        while (static_cast<size_t>(pool.bumpEnd - pool.bump) >= kGrain) {
            size_t left = static_cast<size_t>(pool.bumpEnd - pool.bump);
            size_t tailClass = std::min(left / kGrain, kClasses) - 1;
            auto* block = reinterpret_cast<FreeBlock*>(pool.bump);
            block->next = pool.free[tailClass];
            pool.free[tailClass] = block;
            pool.bump += (tailClass + 1) * kGrain;
        }
        auto* chunk = static_cast<char*>(::operator new(kChunkBytes));
        KeepChunk(chunk);
        pool.bump = chunk;
        pool.bumpEnd = chunk + kChunkBytes;
    }
    void* block = pool.bump;
    pool.bump += rounded;
    return block;
#endif
}

void TaskFramePool::Free(void* block, size_t bytes) {
    if (!block) return;
#if defined(BV_TASK_POOL_OFF)
    ::operator delete(block);
#else
    if (bytes == 0 || bytes > kMaxPooledBytes) {
        ::operator delete(block);
        return;
    }
    ThreadPool& pool = t_Pool;
    const size_t cls = ClassOf(bytes);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = pool.free[cls];
    pool.free[cls] = free;
#endif
}

size_t TaskFramePool::ChunkCount() { return g_ChunkCount.load(std::memory_order_relaxed); }

}  // namespace bv
