/*
 * Picks the decoder for a clip's format and gives callers mono or stereo frames whatever the
 * source holds: DecodeAll loops over read, and read folds wider output of readFrames down to two
 * channels.
 */
#include "engine/audio/AudioDecoder.h"

#include <algorithm>

namespace bv {

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const AudioClip& clip) {
    try {
        switch (clip.format()) {
            case AudioFormat::Wav: return OpenWavDecoder(clip.sharedData());
            case AudioFormat::OggVorbis: return OpenVorbisDecoder(clip.sharedData());
            case AudioFormat::Mp3: return OpenMp3Decoder(clip.sharedData());
        }
    } catch (const AudioError& e) {
        throw AudioError("audio clip '" + clip.name() + "': " + e.what());
    }
    throw AudioError("audio clip '" + clip.name() + "': unknown format");
}

std::vector<float> AudioDecoder::DecodeAll(const AudioClip& clip) {
    auto decoder = Open(clip);
    std::vector<float> out;
    // The header's length is a hint only: damaged files may hold fewer or more frames.
    int64_t hint = std::clamp<int64_t>(clip.samples(), 0, int64_t(1) << 24);
    // The hint is capped at 2^24 frames, so a wrong header cannot drive the reservation higher;
    // the vector still grows past it if needed.
    out.reserve(size_t(hint) * decoder->channels());
    const int64_t chunk = 16384;
    std::vector<float> buf(size_t(chunk) * decoder->channels());
    while (int64_t n = decoder->read(buf.data(), chunk)) out.insert(out.end(), buf.begin(), buf.begin() + n * decoder->channels());
    return out;
}

int64_t AudioDecoder::read(float* out, int64_t frames) {
    if (frames <= 0) return 0;
    if (m_SourceChannels <= 2) return readFrames(out, frames);
    m_Wide.resize(size_t(frames) * m_SourceChannels);
    int64_t n = readFrames(m_Wide.data(), frames);
    // Each side is averaged over its own channel count, so the fold cannot exceed the loudest
    // input: 5 channels put 0, 2 and 4 left (3) and 1 and 3 right (2).
    int perSide[2] = {(m_SourceChannels + 1) / 2, m_SourceChannels / 2};
    for (int64_t f = 0; f < n; ++f) {
        float side[2] = {0, 0};
        const float* in = m_Wide.data() + f * m_SourceChannels;
        for (int c = 0; c < m_SourceChannels; ++c) side[c & 1] += in[c];
        out[2 * f] = side[0] / perSide[0];
        out[2 * f + 1] = side[1] / perSide[1];
    }
    return n;
}

}  // namespace bv
