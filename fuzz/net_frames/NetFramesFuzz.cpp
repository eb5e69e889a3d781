// Any bytes, cut into reads where the input says: every frame is delivered inside the bytes given,
// compressed payloads inflate or fail within the cap, and a bad length only ever throws FrameError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/net/wire/FrameAssembler.h"
#include "framework/net/wire/Inflater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the read size, as reads of a socket come in any split.
    size_t chunk = size_t(data[0] % 64) + 1;
    data += 1;
    size -= 1;
    bv::fw::wire::FrameAssembler frames;
    // A small cap keeps runs fast; the check is the same as with the default.
    bv::fw::wire::Inflater inflater(1 << 16);
    std::string out, error;
    size_t delivered = 0;
    try {
        for (size_t at = 0; at < size; at += chunk) {
            size_t n = at + chunk <= size ? chunk : size - at;
            frames.Append(data + at, n, [&](const bv::fw::wire::Frame& f) {
                delivered += 5 + f.payload.size();
                if (delivered > size) std::abort();  // a frame made of bytes that never came
                if (f.compressed) {
                    bool ok = inflater.Inflate(f.payload, out, &error);
                    if (ok && out.size() > inflater.maxOutput()) std::abort();
                    if (!ok && !out.empty()) std::abort();
                }
            });
        }
    } catch (const bv::fw::wire::FrameError&) {
    }
    if (delivered + frames.buffered() > size) std::abort();
    return 0;
}
