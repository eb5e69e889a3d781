// Package and script deciphering beside raw AES-256-ECB through OpenSSL EVP over the same bytes,
// timed in the same iterations (ratio_vs_ecb = ECB time / our time; 1.0 means equal speed).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <random>

#include "engine/io/MemoryStream.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CryptUtil.h"

namespace {

using Clock = std::chrono::steady_clock;
using bv::fw::AesCtrKeystream;

// 32 characters, the length of an AES-256 key; it serves both as the CABStream pass phrase and as
// the script key.
const std::string kPass = "bench pass phrase 0123456789abcd";
// A 32-character prefix followed directly by a package name.
const std::string kSalt = "bench salt prefix 0123456789abcdbench.unity3d";

// The fixed seed gives the same bytes on every run, so timings are taken over equal input.
std::vector<uint8_t> Random(size_t n) {
    std::mt19937 rng(1);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// The baseline: a bare OpenSSL context that works in place. Its output is never compared with
// ours, so the key's value does not matter.
class RawEcb {
public:
    explicit RawEcb(bool decrypt) : m_Ctx(EVP_CIPHER_CTX_new()), m_Decrypt(decrypt) {
        uint8_t key[32] = {1, 2, 3};
        // The key schedule is set up once here, outside the timed regions. ECB takes no IV, hence
        // the null; the last argument is 1 to encrypt and 0 to decrypt.
        EVP_CipherInit_ex(m_Ctx, EVP_aes_256_ecb(), nullptr, key, nullptr, decrypt ? 0 : 1);
        // With padding on, decryption would hold back the last block until a final call, which
        // run() never makes.
        EVP_CIPHER_CTX_set_padding(m_Ctx, 0);
    }
    ~RawEcb() { EVP_CIPHER_CTX_free(m_Ctx); }
    void run(uint8_t* data, size_t n) {
        int out = 0;
        // Rounds down to whole 16-byte blocks, since a partial block would stay buffered in the
        // context and shift the next call: 4100 bytes become 4096.
        EVP_CipherUpdate(m_Ctx, data, &out, data, static_cast<int>(n & ~size_t{15}));
        benchmark::DoNotOptimize(data[0]);
    }

private:
    EVP_CIPHER_CTX* m_Ctx;
    bool m_Decrypt;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The keystream alone, in place over a 1 MiB buffer, per backend, beside ECB in place.
void BM_CtrKeystream(benchmark::State& state) {
    // The benchmark argument is the enum's integer value, as registered below.
    auto backend = static_cast<AesCtrKeystream::Backend>(state.range(0));
    if (backend == AesCtrKeystream::Backend::AesNi && !AesCtrKeystream::CpuHasAesNi()) {
        state.SkipWithError("no AES-NI");
        // SkipWithError just marks the run, so the function has to return by itself before it
        // builds an AES-NI keystream.
        return;
    }
    uint8_t key[32] = {9};
    AesCtrKeystream ks(key, backend);
    // Encrypting is the matching direction, because CTR mode makes its keystream by encrypting
    // counter blocks, for deciphering too.
    RawEcb ecb(false);
    auto buf = Random(1 << 20);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ks.Apply(buf.data(), buf.size(), 0);
        benchmark::DoNotOptimize(buf[0]);
        auto t1 = Clock::now();
        ecb.run(buf.data(), buf.size());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        raw += Seconds(t1, t2);
        // With manual time the reported time is ours alone; the ECB time shows up just in the
        // ratio.
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
    // Both sums cover the same iterations: 0.20 s of ECB against 0.25 s of ours gives 0.8.
    state.counters["ratio_vs_ecb"] = raw / ours;
}
BENCHMARK(BM_CtrKeystream)
    ->Arg(int(AesCtrKeystream::Backend::AesNi))
    ->Arg(int(AesCtrKeystream::Backend::OpenSsl))
    ->ArgName("backend(1=AesNi,2=OpenSsl)")
    ->UseManualTime();

// CABStream reads beside the same reads from a plain stream followed by raw ECB in place over
// the bytes read: both pay the base stream's copy, so the ratio is the cipher's.
struct StreamPair {
    // Declared first, so it is filled before the streams are made from it and destroyed after
    // them.
    std::vector<uint8_t> data;
    std::unique_ptr<bv::fw::CABStream> cab;
    std::unique_ptr<bv::MemoryStream> plain;
    explicit StreamPair(size_t size) : data(Random(size)) {
        std::vector<uint8_t> salt(kSalt.begin(), kSalt.end());
        // The bytes are random rather than a really enciphered package; what comes out is not
        // checked, only how fast it is read.
        cab = std::make_unique<bv::fw::CABStream>(std::make_unique<bv::MemoryStream>(data, false), kPass, salt);
        plain = std::make_unique<bv::MemoryStream>(data, false);
    }
};

// Sequential 64 KiB reads over a 4 MiB package in memory.
void BM_CABStreamSequential(benchmark::State& state) {
    StreamPair s(4 << 20);
    RawEcb ecb(false);
    std::vector<uint8_t> buf(64 * 1024), raw(buf.size());
    double ours = 0, rawT = 0;
    for (auto _ : state) {
        // Rewinds both streams together and outside the timed part, so they stay at the same
        // position. 4 MiB in 64 KiB reads makes 64 iterations per pass.
        if (s.cab->Position() >= s.cab->Length()) {
            s.cab->SetPosition(0);
            s.plain->SetPosition(0);
        }
        auto t0 = Clock::now();
        size_t n = s.cab->Read(buf.data(), 0, buf.size());
        benchmark::DoNotOptimize(buf[0]);
        auto t1 = Clock::now();
        size_t m = s.plain->Read(raw.data(), 0, raw.size());
        ecb.run(raw.data(), m);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(n);
        ours += Seconds(t0, t1);
        rawT += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    // Counts a full buffer per iteration, which holds because the package size is a multiple of
    // the read size. Other sizes would end a pass with a short read and overstate the throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
    state.counters["ratio_vs_ecb"] = rawT / ours;
}
BENCHMARK(BM_CABStreamSequential)->UseManualTime();

// Random 4 KiB reads at unaligned positions over 16 MiB.
void BM_CABStreamRandom4K(benchmark::State& state) {
    StreamPair s(16 << 20);
    RawEcb ecb(false);
    std::vector<uint8_t> buf(4096), raw(4096);
    std::mt19937_64 rng(3);
    double ours = 0, rawT = 0;
    for (auto _ : state) {
        // The largest position is 16 MiB - 4096 - 1, so a read of 4096 bytes fits without reaching
        // the end.
        int64_t pos = int64_t(rng() % (s.data.size() - buf.size()));
        auto t0 = Clock::now();
        // Seeking is timed on both sides, as it is part of the cost of a random read.
        s.cab->SetPosition(pos);
        s.cab->Read(buf.data(), 0, buf.size());
        benchmark::DoNotOptimize(buf[0]);
        auto t1 = Clock::now();
        s.plain->SetPosition(pos);
        s.plain->Read(raw.data(), 0, raw.size());
        ecb.run(raw.data(), raw.size());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        rawT += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4096);
    state.counters["ratio_vs_ecb"] = rawT / ours;
}
BENCHMARK(BM_CABStreamRandom4K)->UseManualTime();

// Whole-script deciphering (ECB + PKCS#7) beside raw ECB decryption of the same bytes.
void BM_ScriptDecrypt(benchmark::State& state) {
    const std::string key = kPass;
    auto plain = Random(size_t(state.range(0)));
    // PKCS#7 adds 1 to 16 bytes, a whole block when the input already fills its last one: 4096
    // bytes become 4112. The result is a multiple of 16, so the raw pass covers all of it.
    auto cipher = bv::fw::CryptUtil::Encrypt(plain, key);
    RawEcb ecb(true);
    std::vector<uint8_t> raw(cipher.size());
    double ours = 0, rawT = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Returns a new buffer, so making it is part of our time; it is freed at the end of the
        // iteration, outside the timed part.
        auto out = bv::fw::CryptUtil::Decrypt(cipher, key);
        benchmark::DoNotOptimize(out.data());
        auto t1 = Clock::now();
        // The raw pass overwrites its buffer, so each iteration needs a fresh copy of the
        // ciphertext. The clock is read again afterwards to keep this copy out of the ECB time.
        std::copy(cipher.begin(), cipher.end(), raw.begin());
        auto t1b = Clock::now();
        ecb.run(raw.data(), raw.size());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        rawT += Seconds(t1b, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
    state.counters["ratio_vs_ecb"] = rawT / ours;
}
BENCHMARK(BM_ScriptDecrypt)->Arg(4 << 10)->Arg(64 << 10)->UseManualTime();

}  // namespace
