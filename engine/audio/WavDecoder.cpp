// Integer and float PCM out of a WAV file's data chunk, any frame first.
#include <cstring>

#include "engine/audio/AudioDecoder.h"

namespace bv {

namespace {

// Needs no decoding state beyond m_Frame: a read computes its byte offset from the layout and
// converts samples one by one.
class WavDecoder final : public AudioDecoder {
public:
    WavDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, const WavLayout& layout)
        : AudioDecoder(layout.channels, layout.frequency), m_Bytes(std::move(bytes)), m_Layout(layout) {}

    // The frame just past the last is a valid target; reading there returns 0.
    bool seek(int64_t frame) override {
        if (frame < 0 || frame > frames()) return false;
        m_Frame = frame;
        return true;
    }

protected:
    int64_t readFrames(float* out, int64_t want) override {
        int64_t n = std::min(want, frames() - m_Frame);
        // With data at offset 44 and 4-byte blocks, frame 10 starts at byte 84.
        const uint8_t* p = m_Bytes->data() + m_Layout.dataOffset + size_t(m_Frame) * m_Layout.blockAlign;
        int64_t samples = n * m_SourceChannels;
        // Samples are taken as tightly packed, so blockAlign has to equal the channel count times
        // the bytes per sample.
        for (int64_t i = 0; i < samples; ++i) out[i] = sample(p + i * (m_Layout.bitsPerSample / 8));
        m_Frame += n;
        return n;
    }

private:
    // Rounds down, so a cut-off last frame is ignored: 10 bytes in 4-byte blocks are 2 frames.
    // blockAlign must not be zero.
    int64_t frames() const { return int64_t(m_Layout.dataBytes / m_Layout.blockAlign); }

    float sample(const uint8_t* p) const {
        switch (m_Layout.bitsPerSample) {
            // 8-bit samples are unsigned around 128, so 0 becomes -1 and 255 becomes about 0.992.
            case 8: return (int(p[0]) - 128) / 128.0f;
            case 16: return int16_t(p[0] | (p[1] << 8)) / 32768.0f;
            // The three bytes fill the top of the 32-bit value so that its sign bit is the
            // sample's own; 00 00 80 becomes -1.
            case 24: return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) / 2147483648.0f;
            case 32:
                if (m_Layout.formatTag == 3) {
                    float f;
                    std::memcpy(&f, p, 4);
                    return f;
                }
                return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) /
                       2147483648.0f;
            // Any other depth is read as an 8-byte double; memcpy is used because p may be
            // unaligned.
            default: {
                double d;
                std::memcpy(&d, p, 8);
                return static_cast<float>(d);
            }
        }
    }

    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
    WavLayout m_Layout;
    int64_t m_Frame = 0;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // The layout has to be read before bytes is moved into the decoder.
    WavLayout layout = AudioClip::ReadWavLayout(*bytes);
    return std::make_unique<WavDecoder>(std::move(bytes), layout);
}

}  // namespace bv
