#pragma once
// Turns a clip's encoded bytes into interleaved float frames, from the start or from any frame,
// in chunks, so long music never sits decoded in memory. Output is mono or stereo: files with more
// channels are folded down to two (even channels left, odd channels right).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace bv {

class AudioDecoder {
public:
    // Throws AudioError naming the clip when the bytes cannot be decoded.
    static std::unique_ptr<AudioDecoder> Open(const AudioClip& clip);
    // Every frame of the clip at once (short sounds).
    static std::vector<float> DecodeAll(const AudioClip& clip);

    virtual ~AudioDecoder() = default;

    int channels() const { return m_SourceChannels > 2 ? 2 : m_SourceChannels; }
    int frequency() const { return m_Frequency; }
    // Up to frames frames into out (frames × channels() floats); 0 at the end of the stream.
    // Damage in the middle of a stream ends it early instead of failing.
    int64_t read(float* out, int64_t frames);
    // Next read starts at that frame; false when the stream cannot go there.
    virtual bool seek(int64_t frame) = 0;

protected:
    AudioDecoder(int sourceChannels, int frequency) : m_SourceChannels(sourceChannels), m_Frequency(frequency) {}
    // Up to frames frames in the source's own channel count.
    virtual int64_t readFrames(float* out, int64_t frames) = 0;

    int m_SourceChannels;
    int m_Frequency;

private:
    std::vector<float> m_Wide;  // scratch for folding down many channels
};

// The three formats; each in its own file.
std::unique_ptr<AudioDecoder> OpenWavDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes);
std::unique_ptr<AudioDecoder> OpenVorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes);
std::unique_ptr<AudioDecoder> OpenMp3Decoder(std::shared_ptr<const std::vector<uint8_t>> bytes);

}  // namespace bv
