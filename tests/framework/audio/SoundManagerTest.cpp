// SoundManager over the real resource manager (sounds in a shipped package) and the off-line
// mixer, so what it played is checked in the mix as well as in its counters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "framework/audio/SoundManager.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/framework/resources/ResourceTestFixture.h"

namespace bv::fw::test {
namespace {

constexpr int kStep = 1600;  // mixed frames per engine frame (48 kHz, 30 frames a second)

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }
// Makes a WAV of one constant non-zero level, so its sound shows up as non-zero samples in the
// mix. Length is given in frames, not samples: Dc(6 * kStep, 0.05f, 1) is 9600 frames, which is
// 0.2 s or 6 engine frames.
std::string Dc(int frames, float value, int channels = 2) {
    return Bytes(bv::test::MakeWavOf(channels, 48000, std::vector<float>(size_t(frames) * channels, value)));
}

class SoundManagerTest : public ResourceTest {
protected:
    // The order matters: the audio output is open before anything can play, the package is shipped
    // before InitResources looks for it, and SoundManager is added once resources are up. The step
    // then lets the manager's Start run, and clearing the capture makes index 0 the beginning of
    // the test itself.
    void SetUp() override {
        ResourceTest::SetUp();
        AudioOutputOptions o;
        o.backend = AudioBackend::Loopback;
        o.capture = true;
        ASSERT_TRUE(AudioSystem::Get().Open(o));
        // In engine frames click lasts 3, hit 6, and lobby and battle 2 each. The frame counts run
        // by the tests below are chosen against these lengths.
        Ship({{"resourcesdynamic_artres_sounds.unity3d",
               {{"click.wav", "AudioClip", Dc(3 * kStep, 0.1f, 1)},
                {"hit.wav", "AudioClip", Dc(6 * kStep, 0.05f, 1)},
                {"lobby.wav", "AudioClip", Bytes(bv::test::MakeWavOf(2, 48000, bv::test::Ramp(2 * kStep, 2)))},
                {"battle.wav", "AudioClip", Dc(2 * kStep, 0.25f)},
                {"broken.wav", "AudioClip", "RIFF\x04\0\0\0WAVE"}},
               {}}});
        ASSERT_TRUE(InitResources());
        App::Instance().AddManager<SoundManager>("SoundManager");
        camera = GameObject::Create("Main Camera");
        camera->setTag("MainCamera");
        camera->AddComponent<Camera>();
        camera->AddComponent<AudioListener>();
        // A position away from the origin lets a test tell an emitter placed at the camera from
        // one left at the default position.
        camera->transform()->setPosition({1, 2, 3});
        engine().step();  // Start: the music source
        AudioSystem::Get().ClearCaptured();
    }
    SoundManager& sm() { return *App::soundManager(); }
    const std::vector<float>& mix() { return AudioSystem::Get().captured(); }
    // Mean square of the samples in stereo frames from up to, but not including, to. Frames past
    // the end of the capture count as silence, since the divisor stays the full range. A constant
    // 0.5 in both channels gives 0.25. The range must not be empty.
    double Energy(int64_t from, int64_t to) {
        double sum = 0;
        for (int64_t i = 2 * from; i < 2 * to && i < int64_t(mix().size()); ++i) sum += double(mix()[i]) * mix()[i];
        return sum / double(2 * (to - from));
    }
    // Index of the first stereo frame of the capture that is not silent, or -1.
    int64_t FirstSound() {
        for (size_t i = 0; i < mix().size(); ++i)
            if (mix()[i] != 0) return int64_t(i / 2);
        return -1;
    }
    // Finds the live one-shot emitters by object name in the active scene. The whole tree is
    // walked, not just the roots, because an emitter for a pack sound sits below the object it
    // belongs to.
    std::vector<GameObject*> Emitters() {
        std::vector<GameObject*> out;
        // A std::function is used because the lambda calls itself, which a plain auto lambda
        // cannot do by name.
        std::function<void(GameObject*)> walk = [&](GameObject* o) {
            if (o->name() == "One shot audio") out.push_back(o);
            for (size_t i = 0; i < o->childCount(); ++i) walk(o->child(i));
        };
        for (GameObject* root : engine().scenes().activeScene().GetRootGameObjects()) walk(root);
        return out;
    }
    bool Logged(const std::string& text) { return log().contains(text); }

    GameObject* camera = nullptr;
};

TEST_F(SoundManagerTest, MusicLoopsOnTheGlobalSourceUntilStopped) {
    sm().PlayBackSound("lobby", "wav");
    EXPECT_EQ(sm().BackSoundKey(), "lobby.wav");
    // The clip is loaded over several frames, so the key is set at once while the source starts
    // playing only later.
    ASSERT_TRUE(engine().runUntil([&] { return sm().GlobalAudio()->isPlaying(); }, 10));
    EXPECT_TRUE(sm().GlobalAudio()->loop());
    EXPECT_EQ(sm().GlobalAudio(), App::Instance().GameGlobal()->GetComponent<AudioSource>());
    engine().runFrames(4);
    // 2-D stereo music reaches the mix unchanged, looping every 3200 frames.
    int64_t start = FirstSound();
    ASSERT_GE(start, 0);
    auto ramp = bv::test::Ramp(2 * kStep, 2);
    // Compares the left channel exactly, with no tolerance. FirstSound is taken as frame 0 of the
    // clip, which relies on the ramp beginning with a non-zero sample. At f = start + 3200 the
    // index wraps to ramp[0] again, so a gap or a repeated frame at the loop point would fail
    // here.
    for (int64_t f = start; f < int64_t(mix().size() / 2); ++f) ASSERT_EQ(mix()[2 * f], ramp[2 * ((f - start) % (2 * kStep))]) << f;
    sm().StopBackSound();
    EXPECT_EQ(sm().BackSoundKey(), "");
    // Clearing after the stop means that only what is mixed from here on is searched, so -1 proves
    // silence after StopBackSound.
    AudioSystem::Get().ClearCaptured();
    engine().runFrames(1);
    EXPECT_EQ(FirstSound(), -1);
}

TEST_F(SoundManagerTest, TheLaterMusicRequestWinsWhicheverClipArrivesFirst) {
    sm().GetAudioClip("battle", "wav");  // cached: its request is answered at once
    sm().PlayBackSound("lobby", "wav");  // loads over a few frames
    sm().PlayBackSound("battle", "wav");
    // Ten frames are enough for the lobby clip to arrive as well. The IsCached check below
    // confirms that it did, so the test really covers a late clip that must not replace the newer
    // request.
    engine().runFrames(10);
    ASSERT_TRUE(sm().GlobalAudio()->isPlaying());
    EXPECT_EQ(sm().GlobalAudio()->clip()->name(), "battle.wav");
    EXPECT_TRUE(sm().IsCached("lobby.wav")) << "the first clip arrived, late, and was only cached";
}

TEST_F(SoundManagerTest, TheSwitchBitsGateMusicAndEffects) {
    sm().PlayBackSound("lobby", "wav");
    engine().runFrames(3);
    ASSERT_TRUE(sm().GlobalAudio()->isPlaying());
    // The code is a string of binary digits: the left one, worth 2, is music and the right one,
    // worth 1, is effects. "01" therefore leaves effects on and music off.
    sm().SetSoundSwitch("01");
    EXPECT_FALSE(sm().GlobalAudio()->isPlaying()) << "music off stops the music";
    sm().PlayBackSound("lobby", "wav");
    engine().runFrames(3);
    EXPECT_FALSE(sm().GlobalAudio()->isPlaying()) << "and keeps it off";
    EXPECT_EQ(sm().BackSoundKey(), "");

    struct Case {
        std::string code;
        int32_t value;
    };
    // Two digits are read as a binary number, so "10" is 2. The short, malformed and empty texts
    // all end at 1, which is music off and effects on.
    for (Case c : {Case{"11", 3}, Case{"10", 2}, Case{"00", 0}, Case{"1", 1}, Case{"12", 1}, Case{"", 1}, Case{"on", 1}}) {
        sm().SetSoundSwitch(c.code);
        EXPECT_EQ(sm().AudioSwitchCode(), c.value) << "'" << c.code << "'";
    }
    EXPECT_TRUE(Logged("SetSoundSwitch: 'on' is not a code of binary digits"));

    sm().SetSoundSwitch("10");
    // With the clip cached beforehand, the silence checked below comes from the effects bit and
    // not from a clip that is still loading.
    sm().GetAudioClip("click", "wav");
    AudioSystem::Get().ClearCaptured();
    sm().PlaySoundClip("click", "wav");
    engine().runFrames(2);
    EXPECT_EQ(sm().TotalPlaying(), 0);
    EXPECT_EQ(FirstSound(), -1) << "effects off";
    EXPECT_TRUE(Logged("SoundClip: PlayClip Name===click")) << "the request is logged before the bit is tested";

    // Each switch flips its own bit and leaves the other alone: effects takes 2 to 3, then music
    // takes 3 to 1 and back to 3.
    sm().SwitchSoundClip();
    EXPECT_EQ(sm().AudioSwitchCode(), 3);
    sm().SwitchMusic("lobby");
    EXPECT_EQ(sm().AudioSwitchCode(), 1);
    sm().SwitchMusic("lobby");
    EXPECT_EQ(sm().AudioSwitchCode(), 3);
    EXPECT_EQ(sm().BackSoundKey(), "lobby.mp3") << "switched on, the current music plays as mp3";
}

TEST_F(SoundManagerTest, EffectsAreCappedAtTwentyCountedOneShots) {
    // Caching the clip makes each request below play within the call, so the count climbs to 20
    // inside the loop without a frame being run. The 21st request is logged and dropped, not
    // queued.
    sm().GetAudioClip("click", "wav");
    for (int i = 0; i < 21; ++i) sm().PlaySoundClip("click", "wav");
    EXPECT_EQ(sm().TotalPlaying(), 20);
    EXPECT_TRUE(Logged("SoundClip: Max TotalSound Playing ===click.wav"));
    auto emitters = Emitters();
    ASSERT_EQ(emitters.size(), 20u);
    auto* source = emitters[0]->GetComponent<AudioSource>();
    EXPECT_EQ(emitters[0]->transform()->position(), (Vector3{1, 2, 3})) << "at the camera";
    EXPECT_EQ(source->spatialBlend(), 1.0f);
    EXPECT_EQ(source->maxDistance(), 20.0f);
    engine().runFrames(1);
    EXPECT_GT(Energy(0, kStep), 0.0);
    // This makes four frames in all against a clip of three, enough for the one-shots to end and
    // for their emitters to be destroyed.
    engine().runFrames(3);
    EXPECT_EQ(sm().TotalPlaying(), 0) << "each one-shot counted off when its clip had played";
    EXPECT_TRUE(Emitters().empty());
    // The cap is on sounds playing at the same time, not on a running total, so ended one-shots
    // free their places.
    sm().PlaySoundClip("click", "wav");
    EXPECT_EQ(sm().TotalPlaying(), 1);
}

TEST_F(SoundManagerTest, ADelayedEffectStartsAfterItsDelayEvenIfEffectsWereSwitchedOffMeanwhile) {
    sm().GetAudioClip("click", "wav");
    sm().PlaySoundClip("click", 0.5f, "wav");
    // Effects go off straight after the request and before any frame has run, so the whole delay
    // passes with the bit cleared.
    sm().SwitchSoundClip();
    engine().runFrames(30);
    int64_t first = FirstSound();
    ASSERT_GE(first, 0) << "the bit is tested when the request is made";
    // Requested before frame 1; due once 15 frames' steps sum to 0.5 s; heard from that frame on.
    EXPECT_GE(first, 14 * kStep);
    // In mixed frames the allowed window is 22400 to 25600, one engine frame either side of the
    // 24000 that make up 0.5 s.
    EXPECT_LE(first, 16 * kStep);
    EXPECT_TRUE(Logged("SoundClip: SyncPlayClip Name===click.wav"));
}

TEST_F(SoundManagerTest, APackSoundPlaysNoMoreCopiesThanItsMaxNum) {
    sm().GetAudioClip("hit", "wav");
    SoundManager::AudioAttr hit;
    hit.AudioName = "hit";
    hit.AudioType = "wav";
    hit.MaxNum = 2;
    hit.DelayTime = 0.1f;
    // The three entries share the key "hit.wav", and the limit of 2 is counted per key, so the
    // third copy is refused when it falls due.
    sm().RegisterAudioAttrList({hit, hit, hit});
    // The delay of 0.1 s takes about 3 frames and the clip 6 more, so after 6 frames both copies
    // are still sounding. By the 14 frames reached below they have ended and both counters are
    // back at zero.
    engine().runFrames(6);
    EXPECT_EQ(sm().PackPlaying("hit.wav"), 2);
    EXPECT_EQ(sm().TotalPlaying(), 2);
    EXPECT_EQ(Emitters().size(), 2u);
    engine().runFrames(8);
    EXPECT_EQ(sm().PackPlaying("hit.wav"), 0);
    EXPECT_EQ(sm().TotalPlaying(), 0);
}

TEST_F(SoundManagerTest, PackSoundsOnAnObjectFollowItAndDropWhenItIsGone) {
    auto* hero = GameObject::Create("hero");
    hero->transform()->setPosition({5, 0, 0});
    SoundManager::AudioAttr hit;
    hit.AudioName = "hit";
    hit.AudioType = "wav";
    sm().RegisterPackAudio({Handle<GameObject>(hero), {hit}});
    engine().runFrames(4);
    ASSERT_EQ(hero->childCount(), 1u);
    EXPECT_EQ(hero->child(0)->name(), "One shot audio");
    // A local position of zero under the hero is what makes the sound follow it: the emitter moves
    // with its parent.
    EXPECT_EQ(hero->child(0)->transform()->localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(sm().TotalPlaying(), 1);

    // A second object gone before its (uncached) clip arrives: not played, not counted.
    sm().ReleaseAudio();
    auto* ghost = GameObject::Create("ghost");
    sm().RegisterPackAudio({Handle<GameObject>(ghost), {hit}});
    engine().step();
    // The request has been pending for one step when its object goes. The pack holds the object
    // through a Handle, so the clip's arrival can find out that the target is gone.
    Object::DestroyImmediate(ghost);
    engine().runFrames(4);
    // The one sound still counted is the hero's. Releasing the cached clips did not reset the
    // counters.
    EXPECT_EQ(sm().TotalPlaying(), 1);
    EXPECT_EQ(sm().PackPlaying("hit.wav"), 1);
}

TEST_F(SoundManagerTest, WithTimeStoppedAnEmitterLastsAHundredthOfItsClip) {
    sm().GetAudioClip("hit", "wav");  // 0.2 s
    // The scale is set before the request because the emitter's lifetime is worked out when it is
    // created. At scale 0 it is 0.01 × 0.2 s = 0.002 s of scaled time, which does not pass until
    // the scale is raised again.
    Time::setTimeScale(0);
    sm().PlaySoundClip("hit", "wav");
    ASSERT_EQ(Emitters().size(), 1u);
    engine().runFrames(3);
    EXPECT_EQ(Emitters().size(), 1u) << "scaled time stands still";
    Time::setTimeScale(1);
    engine().runFrames(1);  // 1/30 s of scaled time > 0.01 × 0.2 s
    EXPECT_TRUE(Emitters().empty());
    EXPECT_EQ(sm().TotalPlaying(), 1) << "the count waits the clip's full length";
    // The clip needs 6 frames at 30 a second, and with these 7 there have been 8 at normal scale,
    // so the count has dropped by now.
    engine().runFrames(7);
    EXPECT_EQ(sm().TotalPlaying(), 0);
}

TEST_F(SoundManagerTest, MissingAndBrokenClipsAreErrorsAndNothingPlays) {
    // Without a type the extension defaults to mp3, both here and for the AudioAttr below, which
    // is why the messages name nope.mp3 and gone.mp3.
    sm().PlayBackSound("nope");
    sm().PlaySoundClip("broken", "wav");
    SoundManager::AudioAttr gone;
    gone.AudioName = "gone";
    sm().RegisterAudioAttrList({gone});
    // The three requests fail only when their loads answer, so the errors are looked for after
    // some frames.
    engine().runFrames(5);
    EXPECT_TRUE(ErrorContains("PlayBackSound fail: nope.mp3"));
    EXPECT_TRUE(ErrorContains("PlayBackSound fail: broken.wav"));
    EXPECT_TRUE(ErrorContains("PlayBackSound fail: gone.mp3"));
    EXPECT_TRUE(ErrorContains("broken.wav")) << "the loader's reason names the asset";
    EXPECT_FALSE(sm().GlobalAudio()->isPlaying());
    EXPECT_EQ(sm().TotalPlaying(), 0);
    // The direct call reports failure by returning null, and a failed load leaves no entry in the
    // cache.
    EXPECT_EQ(sm().GetAudioClip("nope", "wav"), nullptr);
    EXPECT_FALSE(sm().IsCached("nope.wav"));
    EXPECT_EQ(FirstSound(), -1);
}

TEST_F(SoundManagerTest, RegisteredSourcesArePlayedPausedAndRemovedByName) {
    auto* obj = GameObject::Create("jukebox");
    AudioSource* a = sm().RegisteAudioSource("a", "battle", "wav", obj, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->clip()->name(), "battle.wav") << "loaded at once";
    EXPECT_EQ(sm().RegisteAudioSource("a", "hit", "wav", obj), nullptr) << "the name is taken";
    AudioSource* b = sm().RegisteAudioSource("b", "hit", "wav", obj, true);
    engine().runFrames(1);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying()) << "isPlay starts it";
    a->setLoop(true);
    sm().PlayAudioByName("a");
    EXPECT_TRUE(sm().FindAudioByName("a")->isPlaying());
    // b is stopped before everything is paused. PauseAllAudio takes in only the sources playing at
    // that moment, and those are what ResumeAllAudio starts again.
    sm().StopAudioByName("b");
    sm().PauseAllAudio();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(a->isPaused());
    EXPECT_FALSE(b->isPaused()) << "stopped sources are not remembered";
    sm().ResumeAllAudio();
    EXPECT_TRUE(a->isPlaying());
    sm().PauseAllAudio();
    sm().ResumeAudioByName("a");
    EXPECT_TRUE(a->isPlaying());
    sm().ResumeAllAudio();

    auto* other = GameObject::Create("other")->AddComponent<AudioSource>();
    // This overload registers a source that already exists. With the name taken, the call changes
    // nothing and the other source stays unregistered.
    sm().RegisteAudioSource("a", other);
    EXPECT_EQ(sm().FindAudioByName("a"), a) << "the first registration stays";
    sm().RemoveAudioByName("a");
    EXPECT_EQ(sm().FindAudioByName("a"), nullptr);
    // The four operations share one signature, which lets a single list of member pointers hold
    // them. An unknown name must pass through each without an exception.
    for (auto op : {&SoundManager::PlayAudioByName, &SoundManager::StopAudioByName, &SoundManager::ResumeAudioByName,
                    &SoundManager::RemoveAudioByName})
        (sm().*op)("nobody");
    // The name is free at once, but the component is looked for only after a frame has run, when
    // its destruction has taken effect. One source is left, which also shows that the refused
    // second "a" added no component.
    engine().runFrames(1);
    EXPECT_EQ(obj->GetComponents<AudioSource>().size(), 1u) << "removing destroys the source";
    sm().RemoveAllAudio();
    engine().runFrames(1);
    EXPECT_TRUE(obj->GetComponents<AudioSource>().empty());
    // Destroying the sources must also give back their voices in the mixer.
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
}

}  // namespace
}  // namespace bv::fw::test
