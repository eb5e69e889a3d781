#pragma once
// A simulated-clock engine whose audio goes to the off-line mixer, captured in memory: at 48 kHz
// and 30 frames a second each frame adds exactly 1600 stereo frames to the capture.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {

class LoopbackTest : public EngineTest {
protected:
    static constexpr int kFrequency = 48000;
    static constexpr int kFramesPerStep = 1600;

    void SetUp() override {
        EngineTest::SetUp();
        AudioOutputOptions o;
        o.backend = AudioBackend::Loopback;
        o.capture = true;
        o.frequency = kFrequency;
        o.maxVoices = maxVoices();
        ASSERT_TRUE(audio().Open(o));
    }
    virtual int maxVoices() { return 64; }
    AudioSystem& audio() { return AudioSystem::Get(); }

    AudioSource* Source(std::shared_ptr<AudioClip> clip, const std::string& name = "speaker") {
        auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
        source->setPlayOnAwake(false);
        source->setClip(std::move(clip));
        m_Clips.push_back(source->clip() ? source->clip()->shared_from_this() : nullptr);
        return source;
    }
    const std::vector<float>& mix() { return audio().captured(); }
    // Mean square over stereo frames [from, to) of the capture, both channels.
    double Energy(int64_t from, int64_t to) {
        double sum = 0;
        for (int64_t i = from * 2; i < to * 2 && i < int64_t(mix().size()); ++i) sum += double(mix()[i]) * mix()[i];
        return to > from ? sum / double(2 * (to - from)) : 0;
    }
    double Energy(int64_t from, int64_t to, int channel) {
        double sum = 0;
        for (int64_t f = from; f < to && 2 * f + channel < int64_t(mix().size()); ++f) sum += double(mix()[2 * f + channel]) * mix()[2 * f + channel];
        return to > from ? sum / double(to - from) : 0;
    }

    std::vector<std::shared_ptr<AudioClip>> m_Clips;
};

}  // namespace bv::test
