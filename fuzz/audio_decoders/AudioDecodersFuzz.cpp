// Any bytes: reading a clip's properties and decoding every frame either works or throws
// AudioError, whatever the format detection picks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto clip = bv::AudioClip::FromBytes("fuzz", std::vector<uint8_t>(data, data + size));
        auto decoder = bv::AudioDecoder::Open(*clip);
        std::vector<float> buf(4096 * 2);
        // A cap on the frames keeps each run short on inputs that claim hours of sound.
        for (int64_t total = 0; total < (int64_t(1) << 20);) {
            int64_t n = decoder->read(buf.data(), 4096);
            if (n <= 0) break;
            total += n;
        }
        decoder->seek(clip->samples() / 2);
        decoder->read(buf.data(), 4096);
    } catch (const bv::AudioError&) {
    }
    return 0;
}
