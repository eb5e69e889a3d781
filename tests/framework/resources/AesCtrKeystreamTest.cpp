/*
 * Checks the package key derivation and the AES-256 counter-mode keystream against a reference
 * implementation, the openssl command line and the two backends against each other. Test data
 * comes from a seeded generator and the key from a fixed pass phrase and package name, so a
 * failing run can be repeated exactly. Single keystream blocks are checked first, then Apply,
 * which works in place at a byte position in the stream. Tests that loop over backends take the
 * AES-NI one only where the CPU has it.
 */
#include <gtest/gtest.h>

#include <random>

#include "framework/resources/AesCtrKeystream.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CryptoError.h"
#include "tests/framework/resources/CipherReference.h"
#include "tests/framework/resources/TestKeys.h"

namespace bv::fw {
namespace {

using Backend = AesCtrKeystream::Backend;

// The standard fixes mt19937's output for a given seed, so equal arguments give equal bytes on any
// platform.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// DeriveKey writes through a raw pointer, so the vector must have its 32 bytes before the call.
std::vector<uint8_t> TestKey() {
    std::vector<uint8_t> key(32);
    auto salt = CABStream::PackageSalt(test::kTestSaltPrefix, "lua_game.unity3d");
    CABStream::DeriveKey(test::kTestPassPhrase, salt, key.data());
    return key;
}

// OpenSSL is always in the list, so the loops over backends never run empty on a CPU without
// AES-NI.
std::vector<Backend> AvailableBackends() {
    std::vector<Backend> b{Backend::OpenSsl};
    if (AesCtrKeystream::CpuHasAesNi()) b.push_back(Backend::AesNi);
    return b;
}

TEST(AesCtrKeystreamTest, KeyDerivationMatchesReference) {
    test::CipherReference ref;
    for (std::string name : {"StreamingAssets", "resourcesdynamic_artres_effects.unity3d", "x"}) {
        auto salt = CABStream::PackageSalt(test::kTestSaltPrefix, name);
        uint8_t key[32];
        CABStream::DeriveKey(test::kTestPassPhrase, salt, key);
        EXPECT_EQ(test::Hex(key, 32), ref.deriveKeyHex(test::kTestPassPhrase, salt)) << name;
    }
}

// Keystream blocks against the reference and against the openssl command line, including
// block numbers whose upper 32 bits are set.
TEST(AesCtrKeystreamTest, KeystreamBlocksMatchReferenceAndOpensslCli) {
    test::CipherReference ref;
    auto key = TestKey();
    const std::string keyHex = test::Hex(key);
    for (Backend backend : AvailableBackends()) {
        AesCtrKeystream ks(key.data(), backend);
        // 2^32 + 5 would give the block for 5 if the number were cut to 32 bits. The last value
        // has eight different bytes, so a swapped byte order shows.
        for (int64_t n : {int64_t{1}, int64_t{3}, (int64_t{1} << 32) + 5, int64_t{0x0102030405060708}}) {
            uint8_t block[16];
            ks.KeystreamBlock(n, block);
            EXPECT_EQ(test::Hex(block, 16), ref.keystreamHex(keyHex, n)) << n;
            uint8_t counter[16] = {};
            // The block number sits little-endian in the first eight bytes and the other eight
            // stay zero: 2^32 + 5 becomes 05 00 00 00 01 and then zeros.
            for (int i = 0; i < 8; ++i) counter[i] = static_cast<uint8_t>(uint64_t(n) >> (8 * i));
            // ECB without padding over a single 16-byte block is plain AES of the counter, which
            // is the keystream block itself. The counter goes through printf escapes because a
            // shell argument can't hold zero bytes.
            std::string cli = test::Run("printf '" + [&] {
                std::string esc;
                for (uint8_t c : counter) {
                    char b[8];
                    // Three octal digits each time, so 8 becomes \010 and a digit that follows
                    // can't be read as part of the escape.
                    std::snprintf(b, sizeof b, "\\%03o", c);
                    esc += b;
                }
                return esc;
            }() + "' | openssl enc -aes-256-ecb -nopad -K " + keyHex + " | od -An -tx1 -v | tr -d ' \\n'");
            EXPECT_EQ(test::Hex(block, 16), cli) << n;
        }
    }
}

TEST(AesCtrKeystreamTest, RangesAtAnyPositionMatchReference) {
    test::CipherReference ref;
    // Must name the same package as TestKey: the reference derives its key from this salt, while
    // Apply gets the key made there.
    auto salt = CABStream::PackageSalt(test::kTestSaltPrefix, "lua_game.unity3d");
    auto key = TestKey();
    struct Case {
        int64_t p0;
        size_t n;
    };
    // Position 37 is byte 5 of a block, so 40 bytes from there split into 11, one whole block of
    // 16, and 13. {15, 2} takes the last byte of one block and the first of the next. In the last
    // case p0 / 16 is 2^32, past a 32-bit block count.
    const Case cases[] = {{0, 1},       {37, 1},   {37, 40},  {15, 2},   {0, 4096 + 13},
                          {5, 129 * 16}, {16, 128}, {7, 5000}, {(int64_t{1} << 36) + 9, 300}};
    for (const Case& c : cases) {
        auto plain = Random(c.n, static_cast<uint32_t>(c.p0 + c.n));
        auto expected = ref.ctr(test::kTestPassPhrase, salt, c.p0, plain);
        for (Backend backend : AvailableBackends()) {
            AesCtrKeystream ks(key.data(), backend);
            auto data = plain;
            ks.Apply(data.data(), data.size(), c.p0);
            EXPECT_EQ(data, expected) << "p0=" << c.p0 << " n=" << c.n << " backend=" << int(backend);
        }
    }
}

// The fused AES-NI path against the batched OpenSSL path over every start phase and many
// lengths, so head, 8-block body, single blocks and tail all meet.
TEST(AesCtrKeystreamTest, BackendsAgreeOnEveryAlignment) {
    if (!AesCtrKeystream::CpuHasAesNi()) GTEST_SKIP() << "no AES-NI on this CPU";
    auto key = TestKey();
    AesCtrKeystream ni(key.data(), Backend::AesNi);
    AesCtrKeystream ossl(key.data(), Backend::OpenSsl);
    auto base = Random(9000, 7);
    // For the last position p0 / 16 is 0xffffffff, so after 13 bytes the block count carries into
    // its upper 32 bits.
    for (int64_t p0 : {int64_t{0}, int64_t{1}, int64_t{15}, int64_t{16}, int64_t{37}, int64_t{4095},
                       (int64_t{0xffffffff} << 4) + 3}) {
        // Lengths sit on both sides of one block (16), eight blocks (128) and 4096. The longest
        // must stay within the 9000 bytes of base.
        for (size_t n : {0, 1, 2, 15, 16, 17, 127, 128, 129, 255, 4096, 4097, 8999}) {
            auto a = std::vector<uint8_t>(base.begin(), base.begin() + n);
            auto b = a;
            ni.Apply(a.data(), n, p0);
            ossl.Apply(b.data(), n, p0);
            ASSERT_EQ(a, b) << "p0=" << p0 << " n=" << n;
        }
    }
}

TEST(AesCtrKeystreamTest, ApplyIsItsOwnInverseAndTouchesOnlyItsRange) {
    auto key = TestKey();
    for (Backend backend : AvailableBackends()) {
        AesCtrKeystream ks(key.data(), backend);
        std::vector<uint8_t> buf(300, 0xEE);
        ks.Apply(buf.data() + 10, 0, 5);
        EXPECT_EQ(buf, std::vector<uint8_t>(300, 0xEE)) << "zero bytes change nothing";
        // Covers indexes 10 to 209, so 9 and 210 are the nearest bytes that must keep the fill
        // value.
        ks.Apply(buf.data() + 10, 200, 37);
        EXPECT_EQ(buf[9], 0xEE);
        EXPECT_EQ(buf[210], 0xEE);
        // XOR with the same keystream cancels out, which needs the same position, 37, as the first
        // call.
        ks.Apply(buf.data() + 10, 200, 37);
        EXPECT_EQ(buf, std::vector<uint8_t>(300, 0xEE));
        EXPECT_THROW(ks.Apply(buf.data(), 1, -1), CryptoError);
    }
}

}  // namespace
}  // namespace bv::fw
