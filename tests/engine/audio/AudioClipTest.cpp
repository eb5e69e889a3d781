/*
 * Checks what AudioClip reports about WAV, Ogg Vorbis and MP3 bytes, and which bytes it refuses
 * with an AudioError. Well-formed input comes from the fixture encoders; damaged input is either
 * cut or patched from that, or spelled out byte by byte where the exact offset matters. The tests
 * share no state, and each one builds its clips in memory without touching a file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "tests/engine/audio/AudioFixtures.h"

namespace bv {
namespace {

TEST(AudioClipTest, WavPropertiesFromTheRiffChunks) {
    struct Case {
        test::WavFormat format;
        float seconds;
    };
    // The seconds are frames divided by frequency, whatever the channel count: 11025 / 22050 is
    // 0.5 for stereo too. The 8-bit case also puts an odd-sized chunk before the format, which the
    // reader has to step over together with its pad byte.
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
    // The file holds 1000 mono frames of 2 bytes, and the data chunk still claims all 2000 bytes.
    // Only 1000 of them remain, so the count must come from what is present: 500.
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
    // Offset 12 is the id of the first chunk, after "RIFF", the size and "WAVE". Its size field
    // stays valid, so a reader can walk past it and finds no format.
    std::memcpy(noFormat.data() + 12, "junk", 4);
    auto compressed = test::MakeWav({2, 22050, 16, 100, 2, false});
    auto zeroChannels = test::MakeWav({0, 22050, 16, 100, 1, false});
    // Twenty bytes are the 12-byte file header and the 8-byte chunk header, with nothing of the
    // format itself.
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

// Chunk walks that end at or past the last byte: each file is its own allocation of exactly its
// size, so a step past the end is a heap overflow under the sanitizers.
TEST(AudioClipTest, ChunkStepsStayInsideTheFile) {
    auto header = [](std::vector<uint8_t> chunks) {
        // The RIFF size is left at 0, so these cases can't rely on it to bound the walk.
        std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        out.insert(out.end(), chunks.begin(), chunks.end());
        return out;
    };
    // A complete format chunk of 24 bytes: PCM, one channel, 8000 Hz (0x1f40), 16000 bytes a
    // second (0x3e80), 2 bytes a frame, 16 bits.
    std::vector<uint8_t> fmt = {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1f, 0, 0,
                                0x80, 0x3e, 0, 0, 2, 0, 16, 0};
    auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> c = fmt;
        c.insert(c.end(), tail.begin(), tail.end());
        return header(c);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // None of these has a complete data chunk header, so an error is the right answer even for a
    // reader that steps correctly. In the largest-size case the chunk body starts at 44, and 44 +
    // 0xffffffff wraps to 43 in 32 bits, which would lead the walk back into the file.
    const Case cases[] = {
        // 45 bytes: an odd last chunk with no pad byte.
        {"odd last chunk without its pad byte", with({'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x'})},
        {"odd chunk ending one byte short of a header", with({'j', 'u', 'n', 'k', 3, 0, 0, 0, 'a', 'b', 'c', 0, 'd', 'a', 't'})},
        {"chunk size past the end", with({'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0x7f, 1, 2})},
        {"largest chunk size", with({'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0xff})},
        {"format chunk cut short", header({'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1})},
        {"extensible format without its sub-format", header({'f', 'm', 't', ' ', 16, 0, 0, 0, 0xfe, 0xff, 1, 0, 0x40, 0x1f,
                                                             0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0})},
        {"half a chunk header", with({'d', 'a', 't'})},
    };
    for (const Case& c : cases) {
        // A vector may own spare capacity that hides a read past its size, so ReadWav is given
        // this tight copy. FromBytes then has to refuse the same bytes.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
        std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
        EXPECT_THROW(AudioClip::ReadWav({exact.get(), c.bytes.size()}), AudioError) << c.what;
        EXPECT_THROW(AudioClip::FromBytes("crafted.wav", c.bytes), AudioError) << c.what;
    }
    // Guards the first case against edits: 12 + 24 + 9 bytes, so the missing pad byte would be the
    // 46th.
    EXPECT_EQ(cases[0].bytes.size(), 45u);
}

TEST(AudioClipTest, ErrorsNameTheClip) {
    // One input for each route to an error: a WAV with no chunks, an Ogg signature followed by
    // rubbish, and bytes of no known format. Each message must hold the full clip name in quotes.
    for (auto bytes : {std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
                       std::vector<uint8_t>{'O', 'g', 'g', 'S', 1, 2, 3}, std::vector<uint8_t>{'n', 'o', 'p', 'e'}}) {
        try {
            AudioClip::FromBytes("ArtRes/Sounds/hit.wav", bytes);
            ADD_FAILURE() << "no error";
        } catch (const AudioError& e) {
            EXPECT_NE(std::string(e.what()).find("'ArtRes/Sounds/hit.wav'"), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClipTest, OggVorbisLengthChannelsAndFrequency) {
    auto clip = AudioClip::FromBytes("a.ogg", test::MakeOgg(2, 44100, 22050));
    EXPECT_EQ(clip->format(), AudioFormat::OggVorbis);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 22050);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    auto ogg = test::MakeOgg(1, 22050, 5000);
    // The first Ogg page carries the 30-byte Vorbis identification header and takes 58 bytes, so
    // 60 leaves the other two required headers missing.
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
    // This starts with an MPEG frame sync, but six bytes can't hold a frame to decode.
    std::vector<uint8_t> junk = {0xff, 0xfb, 0x00, 0x00, 0x01, 0x02};
    EXPECT_THROW(AudioClip::FromBytes("junk.mp3", junk), AudioError);
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

TEST(AudioClipTest, MusicLongerThanTenSecondsIsStreamed) {
    struct Case {
        int frames;
        bool streamed;
    };
    // At 8000 Hz ten seconds are 80000 frames. Exactly that many is not yet streamed, and one
    // frame more is, so the limit is exclusive.
    for (Case c : {Case{8000 * 10, false}, Case{8000 * 10 + 1, true}, Case{800, false}}) {
        auto clip = AudioClip::FromBytes("m.wav", test::MakeWav({1, 8000, 8, c.frames, 1, false}));
        EXPECT_EQ(clip->isStreamed(), c.streamed) << c.frames;
    }
}

}  // namespace
}  // namespace bv
