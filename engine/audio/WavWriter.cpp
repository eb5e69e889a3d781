/*
 * Streams float frames to disk as 16-bit samples behind a header that is written twice. Open
 * writes it with zero sizes to reserve its 44 bytes, Write appends and counts frames, and Close
 * rewrites it from that count. With no file open, Write and Close do nothing.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace bv {

namespace {

// Lowest byte first, as WAV requires: 0x1234 in two bytes gives 34 12.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool WavWriter::Open(const std::string& path, int channels, int frequency) {
    // Finishes any earlier file, header included, before its handle is replaced.
    Close();
    m_File = std::fopen(path.c_str(), "wb");
    if (!m_File) {
        m_Error = path + ": " + std::strerror(errno);
        return false;
    }
    m_Channels = channels;
    m_Frequency = frequency;
    m_Frames = 0;
    WriteHeader();
    return true;
}

void WavWriter::WriteHeader() {
    // NOTE: sizes saturate at the format's 4 GiB limit instead of wrapping.
    uint64_t data = uint64_t(m_Frames) * m_Channels * 2;
    // The cap leaves room for the 36 header bytes added below; one second of stereo at 48000 Hz
    // gives 192000 here and 192036 there.
    uint32_t dataSize = uint32_t(std::min<uint64_t>(data, 0xffffffffu - 36));
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    Put(h, dataSize + 36, 4);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(h, 16, 4);
    Put(h, 1, 2);
    Put(h, m_Channels, 2);
    Put(h, m_Frequency, 4);
    Put(h, m_Frequency * m_Channels * 2, 4);
    Put(h, m_Channels * 2, 2);
    Put(h, 16, 2);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    Put(h, dataSize, 4);
    std::fseek(m_File, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), m_File);
    // Back to the end, so that the next Write appends instead of overwriting samples.
    std::fseek(m_File, 0, SEEK_END);
}

void WavWriter::Write(const float* frames, int64_t count) {
    if (!m_File || count <= 0) return;
    std::vector<int16_t> pcm(size_t(count) * m_Channels);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Clamped first because a louder mix would not fit in 16 bits; 1 maps to 32767 and -1 to
        // -32767.
        float s = std::clamp(frames[i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lrint(s * 32767.0f));
    }
    std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), m_File);
    m_Frames += count;
}

void WavWriter::Close() {
    if (!m_File) return;
    WriteHeader();
    std::fclose(m_File);
    m_File = nullptr;
}

}  // namespace bv
