#pragma once
// Sound fixtures made at test time: a WAV written by hand, Ogg Vorbis and MP3 encoded with
// libvorbisenc and libmp3lame from a sine tone.
#include <cstdint>
#include <string>
#include <vector>

namespace bv::test {

struct WavFormat {
    int channels = 2;
    int frequency = 22050;
    int bitsPerSample = 16;
    int frames = 11025;
    int formatTag = 1;
    bool listChunkFirst = false;  // an odd-sized chunk before "fmt "
};
std::vector<uint8_t> MakeWav(const WavFormat& format);
// 16-bit PCM of interleaved samples in [-1, 1].
std::vector<uint8_t> MakeWavOf(int channels, int frequency, const std::vector<float>& samples);
// A rising ramp, distinct in every frame, exact in 16 bits: frame i is (i % 256 + 1) / 512 on
// the left and its negative on the right.
std::vector<float> Ramp(int frames, int channels);
std::vector<uint8_t> MakeOgg(int channels, int frequency, int frames);
std::vector<uint8_t> MakeMp3(int channels, int frequency, int frames);

}  // namespace bv::test
