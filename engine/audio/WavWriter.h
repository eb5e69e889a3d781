#pragma once
// Writes interleaved float frames as a 16-bit PCM WAV file while they arrive; the sizes in the
// header are patched on Close (and on destruction), so a long run never holds the mix in memory.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bv {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (with the reason in error()) when the file cannot be created.
    bool Open(const std::string& path, int channels, int frequency);
    void Write(const float* frames, int64_t count);
    void Close();
    bool isOpen() const { return m_File != nullptr; }
    const std::string& error() const { return m_Error; }
    int64_t framesWritten() const { return m_Frames; }

private:
    void WriteHeader();

    std::FILE* m_File = nullptr;
    std::string m_Error;
    int m_Channels = 2;
    int m_Frequency = 48000;
    int64_t m_Frames = 0;
};

}  // namespace bv
