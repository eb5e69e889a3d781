#pragma once
// A sound asset: its encoded bytes (WAV, Ogg Vorbis or MP3) and what playback needs to know up
// front: length, channels, frequency. Decoding for output is AudioDecoder's business; the bytes
// are shared so a voice streaming a clip keeps them alive after the clip itself is released.
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AudioFormat { Wav, OggVorbis, Mp3 };

// Where a WAV file's samples are and how they are laid out.
struct WavLayout {
    int formatTag = 0;  // 1 integer PCM, 3 IEEE float (extensible files resolved to one of these)
    int channels = 0;
    int frequency = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    size_t dataOffset = 0;
    size_t dataBytes = 0;  // whole frames only
};

class AudioClip : public Object, public std::enable_shared_from_this<AudioClip> {
public:
    // Detects the format from the bytes and reads the stream's properties. Throws AudioError
    // naming the clip for data that is none of the three or is damaged.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<uint8_t> bytes);

    std::string_view typeName() const override { return "AudioClip"; }

    float length() const { return m_Samples > 0 && m_Frequency > 0 ? float(double(m_Samples) / m_Frequency) : 0.0f; }
    int channels() const { return m_Channels; }
    int frequency() const { return m_Frequency; }
    // Sample frames per channel.
    int64_t samples() const { return m_Samples; }
    AudioFormat format() const { return m_Format; }
    std::span<const uint8_t> data() const { return *m_Data; }
    const std::shared_ptr<const std::vector<uint8_t>>& sharedData() const { return m_Data; }

    // Long music is decoded in chunks while it plays instead of whole up front.
    static constexpr float kStreamFromSeconds = 10.0f;
    bool isStreamed() const { return m_Streamed; }
    void setStreamed(bool streamed) { m_Streamed = streamed; }

    // Format readers, also usable on their own; each throws AudioError.
    struct Properties {
        int channels = 0;
        int frequency = 0;
        int64_t samples = 0;
    };
    static Properties ReadWav(std::span<const uint8_t> bytes);
    static WavLayout ReadWavLayout(std::span<const uint8_t> bytes);
    static Properties ReadOggVorbis(std::span<const uint8_t> bytes);
    static Properties ReadMp3(std::span<const uint8_t> bytes);

private:
    AudioClip(std::string name, std::vector<uint8_t> bytes, AudioFormat format, Properties props);

    std::shared_ptr<const std::vector<uint8_t>> m_Data;
    AudioFormat m_Format;
    int m_Channels;
    int m_Frequency;
    int64_t m_Samples;
    bool m_Streamed = false;
};

}  // namespace bv
