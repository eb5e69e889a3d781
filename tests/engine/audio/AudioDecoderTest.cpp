/*
 * Decodes generated sounds to interleaved floats and compares them with the values that went in,
 * or with a second decode of the same clip. Clips are built in memory and then read either whole
 * through DecodeAll or step by step through Open, read and seek. The last test feeds in cut and
 * altered files, where an AudioError is as acceptable as a decoded result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/audio/AudioDecoder.h"
#include "tests/engine/audio/AudioFixtures.h"

namespace bv {
namespace {

std::shared_ptr<AudioClip> Clip(const std::string& name, std::vector<uint8_t> bytes) {
    return AudioClip::FromBytes(name, std::move(bytes));
}

void PutSample(std::vector<uint8_t>& wav, size_t at, int bits, bool isFloat, double v) {
    uint8_t* p = wav.data() + at;
    if (isFloat && bits == 32) {
        float f = float(v);
        std::memcpy(p, &f, 4);
    } else if (isFloat) {
        std::memcpy(p, &v, 8);
    } else if (bits == 8) {
        p[0] = uint8_t(int(std::lrint(v * 128)) + 128);
    } else {
        int64_t i = std::llround(v * double(int64_t(1) << (bits - 1)));
        for (int b = 0; b < bits / 8; ++b) p[b] = uint8_t(uint64_t(i) >> (8 * b));
    }
}

TEST(AudioDecoderTest, WavSampleFormatsDecodeToTheSameFloats) {
    struct Case {
        int bits, tag;
        float tolerance;
    };
    // All of these are sums of a few powers of two, so each format can hold them exactly and the
    // float cases can demand a tolerance of 0.
    const std::vector<double> values = {0.0, 0.5, -0.5, 0.25, -0.75};
    for (Case c : {Case{8, 1, 1 / 128.0f}, Case{16, 1, 1e-6f}, Case{24, 1, 1e-6f}, Case{32, 1, 1e-6f}, Case{32, 3, 0},
                   Case{64, 3, 0}}) {
        auto wav = test::MakeWav({1, 8000, c.bits, int(values.size()), c.tag, c.bits == 8});
        // The samples are the last thing in the file, so counting back from the end finds them
        // even in the 8-bit case, which has an extra chunk in front.
        size_t data = wav.size() - values.size() * c.bits / 8;
        for (size_t i = 0; i < values.size(); ++i) PutSample(wav, data + i * c.bits / 8, c.bits, c.tag == 3, values[i]);
        auto pcm = AudioDecoder::DecodeAll(*Clip("f.wav", wav));
        ASSERT_EQ(pcm.size(), values.size()) << c.bits;
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(pcm[i], values[i], c.tolerance) << c.bits << " bits, sample " << i;
    }
}

TEST(AudioDecoderTest, ManyChannelsFoldToStereo) {
    // Six channels: 0.1 .. 0.6; left hears 0, 2, 4 and right 1, 3, 5, averaged.
    std::vector<float> frame = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    std::vector<float> samples;
    for (int i = 0; i < 10; ++i) samples.insert(samples.end(), frame.begin(), frame.end());
    auto decoder = AudioDecoder::Open(*Clip("six.wav", test::MakeWavOf(6, 48000, samples)));
    EXPECT_EQ(decoder->channels(), 2);
    std::vector<float> out(20);
    ASSERT_EQ(decoder->read(out.data(), 10), 10);
    // Left is (0.1 + 0.3 + 0.5) / 3 and right is (0.2 + 0.4 + 0.6) / 3. The buffer of 20 floats
    // holds 10 frames, because read counts frames and not values.
    EXPECT_NEAR(out[0], 0.3f, 1e-4);
    EXPECT_NEAR(out[1], 0.4f, 1e-4);
}

TEST(AudioDecoderTest, EveryFormatDecodesItsWholeLengthAndSeeks) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"tone.wav", test::MakeWavOf(2, 44100, test::Ramp(30000, 2))},
                          {"tone.ogg", test::MakeOgg(2, 44100, 30000)},
                          {"tone.mp3", test::MakeMp3(2, 44100, 30000)}};
    for (const Case& c : cases) {
        auto clip = Clip(c.name, c.bytes);
        auto all = AudioDecoder::DecodeAll(*clip);
        EXPECT_EQ(int64_t(all.size()), clip->samples() * 2) << c.name;
        // Ogg Vorbis and MP3 are lossy, so exact samples can't be expected; the peak only shows
        // that there is sound and that it does not clip. The source peaks are 0.5 for the ramp and
        // about 0.3 for the tone.
        float peak = 0;
        for (float s : all) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f) << c.name << ": the tone is there";
        EXPECT_LT(peak, 1.0f) << c.name;

        auto decoder = AudioDecoder::Open(*clip);
        ASSERT_TRUE(decoder->seek(20000)) << c.name;
        // There is room for 40000 frames though only 10000 remain after the seek, so a decoder
        // that runs on too long shows up in the count. A read of 0 ends the loop.
        std::vector<float> tail(2 * 40000);
        int64_t n = 0;
        while (int64_t got = decoder->read(tail.data() + 2 * n, 40000 - n)) n += got;
        EXPECT_EQ(n, 10000) << c.name;
        // Compared with the full decode, not the source, so it shows that the seek landed on the
        // exact frame even in lossy formats.
        for (int i = 0; i < 200; ++i) ASSERT_NEAR(tail[i], all[2 * 20000 + i], 1e-3) << c.name << " sample " << i;
        EXPECT_TRUE(decoder->seek(0));
        EXPECT_FALSE(decoder->seek(-1));
    }
}

// Damaged files are errors or shorter sounds, never a crash: every cut and a sweep of flipped
// bytes through each format.
TEST(AudioDecoderTest, DamagedFilesAreErrorsOrShortSounds) {
    const std::vector<std::vector<uint8_t>> goods = {test::MakeWavOf(1, 8000, test::Ramp(400, 1)),
                                                     test::MakeOgg(1, 22050, 4000), test::MakeMp3(1, 44100, 4000)};
    // Only AudioError is caught; any other exception fails the test. WAV is exempt from the finite
    // check because altered header bytes can make its data be read as floats, where NaN and
    // infinity are possible.
    auto attempt = [](const std::vector<uint8_t>& bytes) {
        try {
            auto clip = AudioClip::FromBytes("damaged", bytes);
            auto pcm = AudioDecoder::DecodeAll(*clip);
            for (float s : pcm) ASSERT_TRUE(std::isfinite(s) || clip->format() == AudioFormat::Wav);
        } catch (const AudioError&) {
        }
    };
    for (const auto& good : goods) {
        // The stride keeps the number of cuts near a hundred whatever the file size: the WAV has
        // 844 bytes, so it is cut every 8. The first cut is the empty file.
        for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 97)) {
            attempt(std::vector<uint8_t>(good.begin(), good.begin() + cut));
        }
        for (size_t at = 0; at < good.size(); at += std::max<size_t>(1, good.size() / 61)) {
            auto bad = good;
            // XOR with a nonzero mask changes the byte whatever it held, so no round repeats the
            // good file.
            bad[at] ^= 0x5a;
            attempt(bad);
        }
    }
}

}  // namespace
}  // namespace bv
