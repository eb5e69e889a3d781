#pragma once
// A sound asset: its encoded bytes (WAV, Ogg Vorbis or MP3) and what playback needs to know up
// front: length, channels, frequency. Decoding for output is the mixer's business.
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

class AudioClip : public Object {
public:
    // Detects the format from the bytes and reads the stream's properties. Throws AudioError
    // for data that is none of the three or is damaged.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<uint8_t> bytes);

    std::string_view typeName() const override { return "AudioClip"; }

    float length() const { return m_Samples > 0 && m_Frequency > 0 ? float(double(m_Samples) / m_Frequency) : 0.0f; }
    int channels() const { return m_Channels; }
    int frequency() const { return m_Frequency; }
    // Sample frames per channel.
    int64_t samples() const { return m_Samples; }
    AudioFormat format() const { return m_Format; }
    std::span<const uint8_t> data() const { return m_Data; }

    // Format readers, also usable on their own; each throws AudioError.
    struct Properties {
        int channels = 0;
        int frequency = 0;
        int64_t samples = 0;
    };
    static Properties ReadWav(std::span<const uint8_t> bytes);
    static Properties ReadOggVorbis(std::span<const uint8_t> bytes);
    static Properties ReadMp3(std::span<const uint8_t> bytes);

private:
    AudioClip(std::string name, std::vector<uint8_t> bytes, AudioFormat format, Properties props);

    std::vector<uint8_t> m_Data;
    AudioFormat m_Format;
    int m_Channels;
    int m_Frequency;
    int64_t m_Samples;
};

}  // namespace bv
