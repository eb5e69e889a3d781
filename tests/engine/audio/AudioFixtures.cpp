/*
 * Builds whole sound files in memory for the audio tests. The WAV side writes a header and zeroed
 * data, which MakeWavOf then fills with real samples. The Ogg and MP3 sides push the same sine
 * through their encoders, drain what the encoder still holds and return the collected bytes.
 * Encoder failures that are checked become a runtime_error.
 */
#include "tests/engine/audio/AudioFixtures.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace bv::test {

namespace {

// Writes the low byte first, as RIFF wants: 0x1234 in two bytes is 34 12.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& out, const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
}

// Takes the frame number from the start of the sound, so a tone made in blocks has no jump where
// they meet.
float Tone(int frame, int frequency) { return 0.3f * std::sin(2.0f * 3.14159265f * 440.0f * frame / frequency); }

}  // namespace

std::vector<uint8_t> MakeWav(const WavFormat& s) {
    // Bytes in one frame across all channels: 16-bit stereo gives 4. The byte rate and data size
    // both build on it.
    const int blockAlign = s.channels * s.bitsPerSample / 8;
    const uint32_t dataSize = uint32_t(s.frames) * blockAlign;
    std::vector<uint8_t> out;
    Tag(out, "RIFF");
    Put(out, 0, 4);  // patched below
    Tag(out, "WAVE");
    if (s.listChunkFirst) {
        Tag(out, "LIST");
        // The size says 3 although 4 bytes follow, since RIFF does not count the pad byte.
        Put(out, 3, 4);
        out.insert(out.end(), {'a', 'b', 'c', 0});  // 3 bytes plus the pad byte
    }
    Tag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, s.formatTag, 2);
    Put(out, s.channels, 2);
    Put(out, s.frequency, 4);
    Put(out, s.frequency * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, s.bitsPerSample, 2);
    Tag(out, "data");
    Put(out, dataSize, 4);
    // The format fields are written as given, without checks, so tests can ask for headers that a
    // reader should refuse. The data chunk stays last, which callers rely on to find the samples
    // from the end.
    out.resize(out.size() + dataSize, 0);
    // The RIFF size leaves out its own first 8 bytes: a plain file with 2000 data bytes is 2044
    // long and stores 2036.
    uint32_t riff = uint32_t(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

std::vector<uint8_t> MakeWavOf(int channels, int frequency, const std::vector<float>& samples) {
    WavFormat f;
    f.channels = channels;
    f.frequency = frequency;
    f.bitsPerSample = 16;
    f.frames = int(samples.size()) / channels;
    std::vector<uint8_t> out = MakeWav(f);
    uint8_t* data = out.data() + out.size() - samples.size() * 2;
    for (size_t i = 0; i < samples.size(); ++i) {
        auto v = static_cast<int16_t>(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32768.0f));
        // 1.0 scales to 32768, one more than an int16 can hold, so full scale is set by hand. -1.0
        // gives -32768, which fits.
        if (samples[i] >= 1.0f) v = 32767;
        data[2 * i] = uint8_t(v);
        data[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return out;
}

std::vector<float> Ramp(int frames, int channels) {
    std::vector<float> out;
    // Scaled by 32768, each step of 1/512 is exactly 64, so nothing is rounded. The ramp starts
    // over every 256 frames and peaks at 0.5.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) out.push_back((c % 2 ? -1.0f : 1.0f) * float(i % 256 + 1) / 512.0f);
    return out;
}

std::vector<uint8_t> MakeOgg(int channels, int frequency, int frames) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, frequency, 0.3f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::vector<uint8_t> out;
    auto emit = [&](ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // The three headers are flushed rather than paged out when full, because Vorbis requires the
    // audio to begin on a fresh page.
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) emit(og);

    int done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds up to 1024 frames a round. Once none are left, a write of 0 tells the encoder that
        // the stream is over, and only then can it mark the last packet.
        int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) buf[c][i] = Tone(done + i, frequency);
            }
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        // Each block has to pass through analysis and then the bitrate manager before its packets
        // can be taken out. One write may yield no block or several, hence the loops.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    emit(og);
                    // The outer loop ends on the final page and not when the input runs out, so
                    // the tail still held by the encoder is written too.
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // The block and the DSP state go before the vorbis_info that they were set up from.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> MakeMp3(int channels, int frequency, int frames) {
    lame_global_flags* gf = lame_init();
    lame_set_num_channels(gf, channels);
    lame_set_in_samplerate(gf, frequency);
    lame_set_out_samplerate(gf, frequency);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);  // the LAME tag carries the exact length
    if (lame_init_params(gf) < 0) throw std::runtime_error("lame_init_params");
    std::vector<short> left(frames), right(frames);
    // Both channels carry the same tone, so a mono file sounds like either side of a stereo one.
    for (int i = 0; i < frames; ++i) left[i] = right[i] = static_cast<short>(Tone(i, frequency) * 32767);
    // LAME gives 1.25 * frames + 7200 bytes as its worst case for one encode call; twice that
    // leaves room for the flush as well.
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200) * 2);
    int n = lame_encode_buffer(gf, left.data(), right.data(), frames, out.data(), static_cast<int>(out.size()));
    if (n < 0) throw std::runtime_error("lame_encode_buffer");
    // The encoder holds back a last partial frame, and without the flush the end of the sound
    // would be lost.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size() - n));
    if (m < 0) throw std::runtime_error("lame_encode_flush");
    out.resize(n + m);
    // The tag frame is written at the start once everything else is known.
    std::vector<uint8_t> tag(8192);
    // This must wait until after the flush, as the tag records totals. It overwrites the frame
    // reserved for it at the start, so the file does not grow; a size of 0 means there is no tag
    // and the bytes stay as they are.
    size_t t = lame_get_lametag_frame(gf, tag.data(), tag.size());
    if (t > 0 && t <= out.size()) std::memcpy(out.data(), tag.data(), t);
    lame_close(gf);
    return out;
}

}  // namespace bv::test
