#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/AudioClip.h"
#include "tests/engine/audio/AudioFixtures.h"

namespace bv {
namespace {

TEST(AudioClipTest, WavPropertiesFromTheRiffChunks) {
    struct Case {
        test::WavFormat format;
        float seconds;
    };
    const Case cases[] = {
        {{2, 22050, 16, 11025, 1, false}, 0.5f},
        {{1, 44100, 8, 44100, 1, true}, 1.0f},
        {{6, 48000, 24, 12000, 1, false}, 0.25f},
        {{1, 8000, 32, 800, 3, false}, 0.1f},  // float samples
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::FromBytes("a.wav", test::MakeWav(c.format));
        EXPECT_EQ(clip->format(), AudioFormat::Wav);
        EXPECT_EQ(clip->channels(), c.format.channels);
        EXPECT_EQ(clip->frequency(), c.format.frequency);
        EXPECT_EQ(clip->samples(), c.format.frames);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds);
        EXPECT_EQ(clip->typeName(), "AudioClip");
    }
}

TEST(AudioClipTest, TruncatedDataCountsWhatIsThere) {
    auto wav = test::MakeWav({1, 1000, 16, 1000, 1, false});
    wav.resize(wav.size() - 1000);  // half the samples gone
    EXPECT_EQ(AudioClip::FromBytes("t.wav", wav)->samples(), 500);
}

TEST(AudioClipTest, BrokenWavIsAnError) {
    auto good = test::MakeWav({});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto noFormat = good;
    std::memcpy(noFormat.data() + 12, "junk", 4);
    auto compressed = test::MakeWav({2, 22050, 16, 100, 2, false});
    auto zeroChannels = test::MakeWav({0, 22050, 16, 100, 1, false});
    auto headerOnly = std::vector<uint8_t>(good.begin(), good.begin() + 20);
    const Case cases[] = {{"no fmt chunk", noFormat},
                          {"ADPCM", compressed},
                          {"zero channels", zeroChannels},
                          {"truncated format chunk", headerOnly},
                          {"RIFF only", {'R', 'I', 'F', 'F'}},
                          {"unknown format", {'a', 'b', 'c', 'd', 'e'}},
                          {"empty", {}}};
    for (const Case& c : cases) EXPECT_THROW(AudioClip::FromBytes("bad", c.bytes), AudioError) << c.what;
}

TEST(AudioClipTest, OggVorbisLengthChannelsAndFrequency) {
    auto clip = AudioClip::FromBytes("a.ogg", test::MakeOgg(2, 44100, 22050));
    EXPECT_EQ(clip->format(), AudioFormat::OggVorbis);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    auto ogg = test::MakeOgg(1, 22050, 5000);
    ogg.resize(60);
    EXPECT_THROW(AudioClip::FromBytes("cut.ogg", ogg), AudioError);
}

TEST(AudioClipTest, Mp3LengthChannelsAndFrequency) {
    struct Case {
        int channels, frequency, frames;
    };
    // NOTE: MPEG-2 mono frames are too small for the encoder's tag; without it the decoder
    // would also count the encoder delay and padding, so those are left out here.
    for (Case c : {Case{2, 44100, 44100}, Case{1, 44100, 22050}, Case{2, 22050, 11025}}) {
        auto clip = AudioClip::FromBytes("a.mp3", test::MakeMp3(c.channels, c.frequency, c.frames));
        EXPECT_EQ(clip->format(), AudioFormat::Mp3);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(clip->samples(), c.frames) << "the tag gives the exact length";
        EXPECT_FLOAT_EQ(clip->length(), float(c.frames) / c.frequency);
    }
    std::vector<uint8_t> junk = {0xff, 0xfb, 0x00, 0x00, 0x01, 0x02};
    EXPECT_THROW(AudioClip::FromBytes("junk.mp3", junk), AudioError);
}

}  // namespace
}  // namespace bv
