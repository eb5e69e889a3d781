/*
 * Lets decoding libraries that expect a file pull from a byte buffer instead. The library
 * callbacks receive the reader as an opaque pointer, cast it back and work on its one shared
 * position. The bytes are only viewed, so their owner must outlive the reader.
 */
#pragma once
// Read position over encoded bytes in memory, and the Vorbis and mpg123 callbacks over it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

namespace bv {

struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;

    size_t read(void* out, size_t n) {
        // pos never passes the end, so the subtraction cannot wrap: with 100 bytes and pos 90, a
        // request for 20 gives 10 and the next gives 0.
        n = std::min(n, bytes.size() - pos);
        if (n) std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    int64_t seek(int64_t offset, int whence) {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(pos) : int64_t(bytes.size());
        int64_t target = base + offset;
        // Landing exactly on the end is allowed, and a rejected target leaves pos untouched.
        if (target < 0 || target > int64_t(bytes.size())) return -1;
        pos = static_cast<size_t>(target);
        return target;
    }

    static ov_callbacks OggCallbacks() {
        return {[](void* ptr, size_t size, size_t nmemb, void* self) -> size_t {
                    // The result counts items rather than bytes, as with fread, and a zero item
                    // size must not reach the division.
                    return size == 0 ? 0 : static_cast<MemoryReader*>(self)->read(ptr, size * nmemb) / size;
                },
                [](void* self, ogg_int64_t offset, int whence) -> int {
                    return static_cast<MemoryReader*>(self)->seek(offset, whence) < 0 ? -1 : 0;
                },
                nullptr, [](void* self) -> long { return static_cast<long>(static_cast<MemoryReader*>(self)->pos); }};
    }
    static mpg123_ssize_t Mp3Read(void* self, void* buf, size_t count) {
        return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(self)->read(buf, count));
    }
    static off_t Mp3Seek(void* self, off_t offset, int whence) {
        return static_cast<off_t>(static_cast<MemoryReader*>(self)->seek(offset, whence));
    }
    static void InitMpg123() {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
    }
};

}  // namespace bv
