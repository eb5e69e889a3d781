// The mixer's cost against the decoding it cannot avoid, in one run:
//   Ours_MixN     N = 1, 8, 32 sources (each its own 2 s Ogg clip, half streamed, half decoded whole, in
//                 3-D) mixed into 48 kHz stereo through the off-line device: one second of audio
//                 per iteration, so ms/iteration is ms of CPU per second of audio.
//   Plain_MixN    decoding what the mix decodes per second (its streamed clips) alone, no mixing.
//   Decode3MinOgg / Decode3MinMp3 / Decode3MinWav: a 3-minute track decoded whole; "x realtime"
//                 is how many times faster than it plays (the WAV is the floor: no decoding).
// Run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/OursVsPlainReporter.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/engine/audio/AudioFixtures.h"

namespace {

using namespace bv;

constexpr int kRate = 48000;

const std::vector<std::shared_ptr<AudioClip>>& Clips() {
    static const auto clips = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (int i = 0; i < 32; ++i) {
            auto clip = AudioClip::FromBytes("clip" + std::to_string(i) + ".ogg", test::MakeOgg(2, kRate, 2 * kRate));
            clip->setStreamed(i % 2 == 0);
            out.push_back(std::move(clip));
        }
        return out;
    }();
    return clips;
}

void Ours_Mix(benchmark::State& state, int n) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    AudioOutputOptions o;
    o.backend = AudioBackend::Loopback;
    o.frequency = kRate;
    AudioSystem::Get().Open(o);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < n; ++i) {
        auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
        s->setPlayOnAwake(false);
        s->setClip(Clips()[size_t(i)]);
        s->setLoop(true);
        s->setSpatialBlend(i % 3 == 0 ? 0.0f : 1.0f);
        s->transform()->setPosition({float(i % 7) - 3, 0, float(i % 5)});
        s->Play();
        sources.push_back(s);
    }
    engine.step();
    std::vector<float> out(size_t(kRate) * 2);
    for (auto _ : state) {
        AudioSystem::Get().Render(kRate, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ms/audio s"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Plain_Mix(benchmark::State& state, int n) {
    std::vector<std::unique_ptr<AudioDecoder>> decoders;
    // The mix decodes its streamed clips as it goes; the others were decoded once, before.
    for (int i = 0; i < n; ++i)
        if (Clips()[size_t(i)]->isStreamed()) decoders.push_back(AudioDecoder::Open(*Clips()[size_t(i)]));
    std::vector<float> out(size_t(kRate) * 2);
    for (auto _ : state) {
        for (auto& d : decoders) {
            int64_t got = 0;
            while (got < kRate) {
                int64_t r = d->read(out.data(), kRate - got);
                if (r == 0) d->seek(0);
                got += r;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["ns/op"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ms/audio s"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const std::map<AudioFormat, std::shared_ptr<AudioClip>>& Tracks() {
    static const auto tracks = [] {
        const int frames = 180 * 44100;
        std::map<AudioFormat, std::shared_ptr<AudioClip>> t;
        t[AudioFormat::OggVorbis] = AudioClip::FromBytes("track.ogg", test::MakeOgg(2, 44100, frames));
        t[AudioFormat::Mp3] = AudioClip::FromBytes("track.mp3", test::MakeMp3(2, 44100, frames));
        t[AudioFormat::Wav] = AudioClip::FromBytes("track.wav", test::MakeWav({2, 44100, 16, frames, 1, false}));
        return t;
    }();
    return tracks;
}

void Decode3Min(benchmark::State& state, AudioFormat format) {
    const auto& clip = Tracks().at(format);
    std::vector<float> buf(8192 * 2);
    for (auto _ : state) {
        auto d = AudioDecoder::Open(*clip);
        while (d->read(buf.data(), 8192) > 0) benchmark::DoNotOptimize(buf.data());
    }
    state.counters["x realtime"] =
        benchmark::Counter(double(state.iterations()) * clip->length(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(Decode3Min, Ogg, AudioFormat::OggVorbis)->Name("Decode3MinOgg")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(Decode3Min, Mp3, AudioFormat::Mp3)->Name("Decode3MinMp3")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(Decode3Min, Wav, AudioFormat::Wav)->Name("Decode3MinWav")->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // One name per source count, so the reporter pairs each mix with its own decoding.
    for (int n : {1, 8, 32}) {
        benchmark::RegisterBenchmark(("Ours_Mix" + std::to_string(n)).c_str(), [n](benchmark::State& s) { Ours_Mix(s, n); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Plain_Mix" + std::to_string(n)).c_str(), [n](benchmark::State& s) { Plain_Mix(s, n); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    bv::bench::OursVsPlainReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
