#pragma once
// Runs a function on a thread with a small stack, so a test shows that work does not recurse with
// the size of its input: a recursion as deep as the input overflows it and the test crashes.
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace bv::test {

inline void RunOnSmallStack(const std::function<void()>& fn, size_t bytes = 256 * 1024) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    void* (*thunk)(void*) = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    int rc = pthread_create(&thread, &attr, thunk, const_cast<std::function<void()>*>(&fn));
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("cannot start a thread with a small stack");
    pthread_join(thread, nullptr);
}

}  // namespace bv::test
