// What the mixer really outputs, read back sample by sample from the off-line device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Transform.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/engine/audio/LoopbackFixture.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

// With the default arguments the clip has the device's own rate and channel count, so the tests
// can expect its samples in the mix unchanged and compare them with test::Ramp(frames, 2) for
// exact equality.
std::shared_ptr<AudioClip> RampClip(int frames, int channels = 2, int frequency = 48000) {
    return AudioClip::FromBytes("ramp.wav", test::MakeWavOf(channels, frequency, test::Ramp(frames, channels)));
}

// A constant sample makes the mean square known in advance: at full volume a value of 0.5 gives an
// Energy of 0.25 for as long as the clip lasts.
std::shared_ptr<AudioClip> ConstantClip(int frames, float value, int channels = 2) {
    return AudioClip::FromBytes("dc.wav", test::MakeWavOf(channels, 48000, std::vector<float>(size_t(frames) * channels, value)));
}

class AudioMixTest : public test::LoopbackTest {};

// Three steps of 1600 frames pass before Play, so the ramp must fill frames 4800 to 7799 of a
// 9600-frame capture, with exact silence on both sides. The capture is interleaved, so frame f has
// its left sample at 2 * f and its right one at 2 * f + 1.
TEST_F(AudioMixTest, AClipStartsInTheMixAtTheFrameItWasPlayed) {
    auto* source = Source(RampClip(3000));
    engine().runFrames(3);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine().runFrames(3);
    ASSERT_EQ(audio().renderedFrames(), 6 * kFramesPerStep);
    const int64_t start = 3 * kFramesPerStep;
    auto ramp = test::Ramp(3000, 2);
    for (int64_t f = 0; f < start; ++f) ASSERT_EQ(mix()[2 * f], 0.0f) << "silence before, frame " << f;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(mix()[2 * (start + i)], ramp[2 * i]) << "left, frame " << i;
        ASSERT_EQ(mix()[2 * (start + i) + 1], ramp[2 * i + 1]) << "right, frame " << i;
    }
    for (int64_t f = start + 3000; f < 6 * kFramesPerStep; ++f) ASSERT_EQ(mix()[2 * f], 0.0f) << "silence after";
    // The last ramp frame falls in the fifth step (frames 6400 to 7999), so by the end of the
    // sixth the voice has been given back without any call to Stop.
    EXPECT_FALSE(source->isPlaying()) << "the voice ended with its clip";
    EXPECT_EQ(audio().voiceCount(), 0);
}

// Volume scales the amplitude and energy goes with its square, so volume 0.5 expects a quarter of
// the reference: 0.25 × 0.25 = 0.0625. The case with volume 2 expects the same energy as volume 1,
// which means a larger setting must not amplify.
TEST_F(AudioMixTest, VolumeAndMuteScaleTheEnergy) {
    struct Case {
        float volume;
        bool mute;
        double ratio;
    };
    const Case cases[] = {{1.0f, false, 1.0}, {0.5f, false, 0.25}, {0.25f, false, 0.0625}, {1.0f, true, 0.0}, {2.0f, false, 1.0}};
    // The clip is exactly as long as the two steps measured. A shorter one would bring silence
    // into the mean and lower it.
    auto clip = ConstantClip(kFramesPerStep * 2, 0.5f);
    double reference = 0.25;  // 0.5 squared
    for (const Case& c : cases) {
        // Clearing makes index 0 of the capture the first frame of this case, so every case can
        // measure the same range.
        audio().ClearCaptured();
        auto* source = Source(clip);
        source->setVolume(c.volume);
        source->setMute(c.mute);
        source->Play();
        engine().runFrames(2);
        EXPECT_NEAR(Energy(0, 2 * kFramesPerStep), reference * c.ratio, 1e-6) << "volume " << c.volume << " mute " << c.mute;
        Object::DestroyImmediate(source->gameObject());
    }
}

// Two voices of one source are summed, then stopped together. The one-shot lasts one step, so from
// frame 1600 on only the clip's 0.25 remains.
TEST_F(AudioMixTest, OneShotsAddToThePlayingClipAndStopWithTheSource) {
    auto* source = Source(ConstantClip(kFramesPerStep * 4, 0.25f));
    auto shot = ConstantClip(kFramesPerStep, 0.125f);
    source->Play();
    source->PlayOneShot(shot.get(), 0.5f);
    engine().runFrames(2);
    EXPECT_FLOAT_EQ(mix()[0], 0.3125f) << "0.25 + 0.5 × 0.125";
    EXPECT_FLOAT_EQ(mix()[2 * kFramesPerStep], 0.25f) << "the one-shot ended";
    // This second one-shot is stopped before a single frame of it is rendered. The main clip still
    // has two steps left, so silence in the third step can only come from Stop, not from either
    // sound running out.
    source->PlayOneShot(shot.get());
    source->Stop();
    engine().runFrames(1);
    EXPECT_EQ(Energy(2 * kFramesPerStep, 3 * kFramesPerStep), 0.0);
}

// The 1000-frame clip wraps at frames 1000, 2000, 3000 and 4000, none of them on a step border, so
// the mixer has to join the end and the start within one step. Frame 1600, for instance, must hold
// ramp frame 600.
TEST_F(AudioMixTest, LoopingClipRepeatsSeamlesslyUntilStopped) {
    auto* source = Source(RampClip(1000));
    source->setLoop(true);
    source->Play();
    engine().runFrames(3);
    auto ramp = test::Ramp(1000, 2);
    for (int64_t f = 0; f < 3 * kFramesPerStep; ++f) ASSERT_EQ(mix()[2 * f], ramp[2 * (f % 1000)]) << f;
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    engine().runFrames(1);
    EXPECT_EQ(Energy(3 * kFramesPerStep, 4 * kFramesPerStep), 0.0);
}

// Long music is decoded in chunks; the loop seam sits inside a chunk, so a stream that loops
// sounds exactly like the decoded clip played again and again.
TEST_F(AudioMixTest, StreamedMusicLoopsWithoutAGap) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"music.ogg", test::MakeOgg(2, 48000, 10000)}, {"music.wav", test::MakeWavOf(2, 48000, test::Ramp(7000, 2))}};
    for (const Case& c : cases) {
        audio().ClearCaptured();
        // Taken before Play, so that the position check below counts only the frames rendered in
        // this case and not those of the one before.
        int64_t start = audio().renderedFrames();
        auto clip = AudioClip::FromBytes(c.name, c.bytes);
        clip->setStreamed(true);
        // The expected samples come from decoding the same clip in one go. Vorbis is lossy, so the
        // Ogg could not be compared with the signal it was made from, and its length too is taken
        // from what the decoder gives.
        auto decoded = AudioDecoder::DecodeAll(*clip);
        const int64_t length = int64_t(decoded.size() / 2);
        auto* source = Source(clip);
        source->setLoop(true);
        source->Play();
        engine().runFrames(40);  // about 6 loops of the Ogg, 9 of the WAV, many refills
        // Without this check a short or empty capture would let the loop below pass after
        // comparing little or nothing.
        ASSERT_GT(int64_t(mix().size()) / 2, 4 * length);
        for (int64_t f = 0; f < int64_t(mix().size()) / 2; ++f) {
            ASSERT_EQ(mix()[2 * f], decoded[2 * (f % length)]) << c.name << " frame " << f;
            ASSERT_EQ(mix()[2 * f + 1], decoded[2 * (f % length) + 1]) << c.name << " frame " << f;
        }
        EXPECT_NEAR(source->time(), double((audio().renderedFrames() - start) % length) / 48000, 0.2) << c.name;
        Object::DestroyImmediate(source->gameObject());
    }
}

// A paused source must hold its position while the mixer runs on. Frames 1600 to 4799 are silent,
// and frame 4800 of the mix must carry ramp frame 1600, not the 4800 it would have reached by
// playing through.
TEST_F(AudioMixTest, PausedClipsResumeWhereTheyStopped) {
    auto* source = Source(RampClip(4 * kFramesPerStep));
    source->Play();
    engine().runFrames(1);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    engine().runFrames(2);
    EXPECT_EQ(Energy(kFramesPerStep, 3 * kFramesPerStep), 0.0);
    source->UnPause();
    engine().runFrames(1);
    auto ramp = test::Ramp(4 * kFramesPerStep, 2);
    for (int i = 0; i < kFramesPerStep; ++i) ASSERT_EQ(mix()[2 * (3 * kFramesPerStep + i)], ramp[2 * (kFramesPerStep + i)]) << i;
}

// Fifteen steps of 1600 frames are 24000 frames, or 0.5 s. Moving to 0.25 s sets the position to
// frame 12000, and the next sample rendered has to be exactly that one.
TEST_F(AudioMixTest, TimeReportsAndMovesThePlayPosition) {
    auto* source = Source(RampClip(48000));
    source->Play();
    engine().runFrames(15);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3);
    source->setTime(0.25f);
    EXPECT_NEAR(source->time(), 0.25f, 1e-3);
    // The 24000 frames heard before the seek are dropped so that mix()[0] is the first sample
    // after it.
    audio().ClearCaptured();
    engine().runFrames(1);
    auto ramp = test::Ramp(48000, 2);
    EXPECT_EQ(mix()[0], ramp[2 * 12000]);
}

// The clip holds 4800 frames, which pitch 2 plays in 2400, one and a half steps. It must therefore
// still be playing after the first step and be over after the second.
TEST_F(AudioMixTest, PitchChangesTheLength) {
    auto* source = Source(ConstantClip(3 * kFramesPerStep, 0.5f));
    source->setPitch(2.0f);
    source->Play();
    engine().runFrames(1);
    EXPECT_TRUE(source->isPlaying());
    engine().runFrames(1);
    EXPECT_FALSE(source->isPlaying()) << "three frames of sound at twice the speed take a frame and a half";
    // The two ranges leave four frames on each side of the expected end, frame 2400, unchecked, so
    // the test does not depend on how the resampler treats the clip's last samples. Full level
    // would be 0.25.
    EXPECT_GT(Energy(kFramesPerStep, kFramesPerStep + kFramesPerStep / 2 - 4), 0.2);
    EXPECT_EQ(Energy(kFramesPerStep + kFramesPerStep / 2 + 4, 2 * kFramesPerStep), 0.0);
}

// A 3-D source is heard from the listener: louder near, silent beyond its maximum distance,
// panned to the side it is on; the blend brings it back to the middle.
TEST_F(AudioMixTest, ThreeDSourcesAreHeardFromTheListener) {
    // The listener stands off the origin, so the cases only come out right if positions are taken
    // relative to it: x = 15 is 5 to the right, x = 5 is 5 to the left, and x = 40 is 30 away,
    // past the maximum distance of 20.
    auto* ears = GameObject::Create("ears")->AddComponent<AudioListener>();
    ears->transform()->setPosition({10, 0, 0});
    // A mono clip has no left or right of its own, so a difference between the output channels can
    // only come from the panning.
    auto clip = ConstantClip(2 * kFramesPerStep, 0.5f, 1);
    struct Case {
        Vector3 at;
        float blend;
        const char* expect;
    };
    const Case cases[] = {{{10, 0, 0}, 1.0f, "centre"}, {{15, 0, 0}, 1.0f, "right"}, {{5, 0, 0}, 1.0f, "left"},
                          {{40, 0, 0}, 1.0f, "silent"}, {{40, 0, 0}, 0.0f, "centre"}};
    // Filled by the first case, which has to be a "centre" one: the cases after it compare their
    // level with this value.
    double centre = 0;
    for (const Case& c : cases) {
        audio().ClearCaptured();
        auto* source = Source(clip);
        source->setSpatialBlend(c.blend);
        source->setMaxDistance(20);
        source->transform()->setPosition(c.at);
        source->Play();
        engine().runFrames(1);
        double left = Energy(0, kFramesPerStep, 0), right = Energy(0, kFramesPerStep, 1);
        std::string what = c.expect;
        if (what == "centre") {
            EXPECT_NEAR(left, right, 1e-6);
            // Two silent channels would also be equal, so the level is checked as well.
            EXPECT_GT(left, 0.01);
            if (centre == 0) centre = left;
            EXPECT_NEAR(left, centre, 1e-6) << "no attenuation at the listener or in 2-D";
        } else if (what == "silent") {
            EXPECT_LT(left + right, 1e-9);
        } else {
            // The named side must carry more than twice the energy of the other.
            EXPECT_GT(what == "right" ? right : left, 2 * (what == "right" ? left : right)) << what;
            // centre is the energy of one channel, so twice that is the total heard at the
            // listener.
            EXPECT_LT(left + right, 2 * centre) << "quieter than at the listener";
        }
        Object::DestroyImmediate(source->gameObject());
    }
}

// The base SetUp calls maxVoices() through the virtual table when it opens the output, so the
// limit of two is in force before the test body runs.
class AudioVoiceLimitTest : public test::LoopbackTest {
    int maxVoices() override { return 2; }
};

// A lower number means a more important sound. With 200 and 100 playing, 250 is turned away
// because it beats neither, while 150 beats 200 and takes its voice. The source with 100 is never
// touched.
TEST_F(AudioVoiceLimitTest, AFullMixerGivesWayOnlyToMoreImportantSounds) {
    auto clip = ConstantClip(10 * kFramesPerStep, 0.1f);
    auto* a = Source(clip, "a");
    auto* b = Source(clip, "b");
    auto* c = Source(clip, "c");
    auto* d = Source(clip, "d");
    a->setPriority(200);
    b->setPriority(100);
    c->setPriority(150);
    d->setPriority(250);
    a->Play();
    b->Play();
    d->Play();
    EXPECT_FALSE(d->isPlaying()) << "less important than both";
    c->Play();
    EXPECT_FALSE(a->isPlaying()) << "the least important gave way";
    EXPECT_TRUE(b->isPlaying());
    EXPECT_TRUE(c->isPlaying());
    EXPECT_EQ(audio().voiceCount(), 2);
    EXPECT_TRUE(log().contains("voices are busy"));
}

// Both clips last ten steps and only three are run, so the silence cannot come from a clip
// reaching its end.
TEST_F(AudioMixTest, DestroyedOrDisabledSourcesFallSilent) {
    auto* a = Source(ConstantClip(10 * kFramesPerStep, 0.1f), "a");
    auto* b = Source(ConstantClip(10 * kFramesPerStep, 0.1f), "b");
    a->Play();
    b->Play();
    engine().runFrames(1);
    Object::Destroy(a->gameObject());
    b->gameObject()->SetActive(false);
    // One step is given to the destruction and the deactivation to take effect. The capture is
    // cleared after it, so only the step that follows is judged.
    engine().runFrames(1);
    audio().ClearCaptured();
    engine().runFrames(1);
    EXPECT_EQ(Energy(0, kFramesPerStep), 0.0);
    EXPECT_EQ(audio().voiceCount(), 0);
}

TEST_F(AudioMixTest, TheMixGoesToAWavFile) {
    test::TempDir dir;
    std::string path = (dir.path() / "out.wav").string();
    AudioOutputOptions o;
    o.backend = AudioBackend::Loopback;
    o.capture = true;
    o.wavPath = path;
    // Opening again replaces the output that SetUp opened, this time with a file behind it.
    ASSERT_TRUE(audio().Open(o));
    auto* source = Source(RampClip(2000));
    source->Play();
    engine().runFrames(3);
    audio().Open({});  // closing writes the header's sizes
    // Read only after the output is closed, since until then the file is incomplete.
    auto file = AudioClip::FromBytes("out.wav", [&] {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }());
    EXPECT_EQ(file->channels(), 2);
    EXPECT_EQ(file->frequency(), 48000);
    // The file holds all three steps, 4800 frames, and not just the 2000 of the clip: the silence
    // after the sound is written too.
    EXPECT_EQ(file->samples(), 3 * kFramesPerStep);
    auto pcm = AudioDecoder::DecodeAll(*file);
    auto ramp = test::Ramp(2000, 2);
    // The 4000 values are 2000 stereo frames. They are compared with a small tolerance, unlike the
    // samples captured in memory, to allow for rounding on the way through the file.
    for (int i = 0; i < 4000; ++i) ASSERT_NEAR(pcm[i], ramp[i], 1.0 / 32000) << i;
}

// Derives from EngineTest directly, so no loopback output is opened and each test picks its own
// with Open.
class AudioNoOutputTest : public test::EngineTest {};

// Without output the game runs on: sources keep their state and end when their clip would.
TEST_F(AudioNoOutputTest, SourcesRunOnTheClockAlone) {
    ASSERT_TRUE(AudioSystem::Get().Open({}));
    // 4800 mono frames at 48 kHz last 0.1 s, which is three steps of 1/30 s: the source is still
    // playing after one step and has ended after four.
    auto clip = AudioClip::FromBytes("c.wav", test::MakeWavOf(1, 48000, std::vector<float>(4800, 0.1f)));
    auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
    // Play-on-awake is left on here, unlike in the fixture's Source(), so the first step starts
    // the sound without a call to Play.
    source->setClip(clip);
    engine().runFrames(1);  // plays at Start
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 1 / 30.0, 1e-3);
    engine().runFrames(3);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioNoOutputTest, AMissingDeviceIsAWarningNotAFailureOfTheGame) {
    AudioOutputOptions o;
    o.backend = AudioBackend::Device;
    bool opened = AudioSystem::Get().Open(o);
    // The test has to pass on machines with and without a sound device, so the fallback to None
    // and its warning are checked only when opening failed. The frames below run in both cases.
    if (!opened) {
        EXPECT_EQ(AudioSystem::Get().backend(), AudioBackend::None);
        EXPECT_TRUE(log().contains("no audio device"));
    }
    auto* source = GameObject::Create("s")->AddComponent<AudioSource>();
    source->setClip(AudioClip::FromBytes("c.wav", test::MakeWavOf(1, 48000, std::vector<float>(480, 0.1f))));
    engine().runFrames(3);
    // Gives the device up again, if one was opened, before the next test.
    AudioSystem::Get().Open({});
}

}  // namespace
}  // namespace bv

namespace bv {
namespace {

class AudioPauseTest : public test::LoopbackTest {};

// Two steps are heard, three pass under the application's pause and one follows it. The pause must
// hold the positions of the voices while the count of rendered frames goes on, and it must not
// wake a source that had been paused by itself.
TEST_F(AudioPauseTest, TheApplicationsPauseHoldsEveryVoiceAndTheResumeGoesOnWhereItStopped) {
    auto ramp = test::Ramp(6 * kFramesPerStep, 2);
    auto* music = Source(AudioClip::FromBytes("ramp.wav", test::MakeWavOf(2, 48000, ramp)));
    // 20000 frames are more than the six steps (9600 frames) of the whole test, so this source
    // cannot stop playing just because its clip ran out.
    auto* paused = Source(AudioClip::FromBytes("dc.wav", test::MakeWavOf(2, 48000, std::vector<float>(20000, 0.5f))), "paused");
    music->Play();
    paused->Play();
    paused->Pause();  // the script's own pause outlives the application's
    engine().runFrames(2);
    engine().setPaused(true);
    EXPECT_TRUE(audio().isOutputPaused());
    auto* late = Source(AudioClip::FromBytes("late.wav", test::MakeWavOf(2, 48000, std::vector<float>(20000, 0.25f))), "late");
    late->Play();  // started during the pause: it waits too
    engine().runFrames(3);
    EXPECT_EQ(audio().renderedFrames(), 5 * kFramesPerStep) << "the file keeps the clock's timing";
    EXPECT_EQ(Energy(2 * kFramesPerStep, 5 * kFramesPerStep), 0.0) << "silence while paused";
    engine().setPaused(false);
    engine().runFrames(1);
    // The ramp goes on from the sample after the last one heard, with the late sound under it.
    const int64_t resumed = 5 * kFramesPerStep, heard = 2 * kFramesPerStep;
    // Mix frame 8000 must hold ramp frame 3200 plus 0.25. Had the source with its own pause come
    // back as well, its 0.5 would show in the sum.
    for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(mix()[2 * (resumed + i)], ramp[2 * (heard + i)] + 0.25f) << "frame " << i;
    EXPECT_FALSE(paused->isPlaying());
    EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace bv
