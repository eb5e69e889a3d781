/*
 * Checks the enciphering stream CABStream against ciphertext made by an independent reference,
 * once for each keystream backend. The fixture prepares fixed plaintext, its salt and the matching
 * ciphertext; the parameterised tests then seek, read or write through a fresh stream and compare
 * the bytes. Two more tests do without the fixture: one sends a real package file through the
 * stream and back, the other passes a null base stream.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/content/PackageReader.h"
#include "engine/content/PackageWriter.h"
#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "framework/resources/CABStream.h"
#include "tests/framework/resources/CipherReference.h"
#include "tests/framework/resources/TestKeys.h"
#include "tests/support/TempDir.h"

namespace bv::fw {
namespace {

using Backend = AesCtrKeystream::Backend;

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and a
// failure can be repeated.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// A ciphertext made by the reference for one package name, read back through CABStream.
class CABStreamTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets the vectors
        // while they are still empty.
        if (GetParam() == Backend::AesNi && !AesCtrKeystream::CpuHasAesNi()) GTEST_SKIP() << "no AES-NI";
        // Size, seed and name must stay constant: the static ciphertext below is made from the
        // first test's values and reused by both backends.
        m_Plain = Random(70000, 42);
        m_Salt = CABStream::PackageSalt(test::kTestSaltPrefix, m_Name);
        // The reference runs once for the whole suite.
        static const std::vector<uint8_t> cipher = test::CipherReference().ctr(test::kTestPassPhrase, m_Salt, 0, m_Plain);
        m_Cipher = cipher;
    }
    // The salt is a parameter so that a test can open the same ciphertext under another package's
    // salt.
    std::unique_ptr<CABStream> open(const std::vector<uint8_t>& salt) {
        return std::make_unique<CABStream>(std::make_unique<MemoryStream>(m_Cipher, false), test::kTestPassPhrase,
                                           salt, GetParam());
    }
    std::string m_Name = "resourcesdynamic_artres_effects.unity3d";
    std::vector<uint8_t> m_Plain, m_Salt, m_Cipher;
};

TEST_P(CABStreamTest, WholeReadGivesThePlaintext) {
    auto s = open(m_Salt);
    EXPECT_EQ(s->Length(), int64_t(m_Plain.size()));
    EXPECT_EQ(s->ReadToEnd(), m_Plain);
}

TEST_P(CABStreamTest, ReadFromPosition37StartsInsideBlock3) {
    auto s = open(m_Salt);
    // AES blocks are 16 bytes and 37 = 2 * 16 + 5, so the read starts 5 bytes into the third block
    // and must pass over that block's first 5 keystream bytes. It ends at 57, inside the fourth
    // block.
    s->SetPosition(37);
    std::vector<uint8_t> buf(20);
    ASSERT_EQ(s->Read(buf.data(), 0, buf.size()), buf.size());
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), m_Plain.begin() + 37));
    EXPECT_EQ(s->Position(), 57);
}

TEST_P(CABStreamTest, SplitReadsEqualOneRead) {
    auto s = open(m_Salt);
    std::vector<uint8_t> split(32);
    // This read stops inside the first block. The next one must go on at keystream byte 10 and
    // cross into the second block; a keystream restarted at each call would spoil bytes 10 to 31.
    ASSERT_EQ(s->Read(split.data(), 0, 10), 10u);
    ASSERT_EQ(s->Read(split.data(), 10, 22), 22u);
    s->SetPosition(0);
    std::vector<uint8_t> whole(32);
    ASSERT_EQ(s->Read(whole.data(), 0, 32), 32u);
    EXPECT_EQ(split, whole);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), m_Plain.begin()));
}

TEST_P(CABStreamTest, ReadAtOffsetChangesOnlyThatRange) {
    auto s = open(m_Salt);
    std::vector<uint8_t> buf(100, 0x5A);
    s->Seek(1000, SeekOrigin::Begin);
    // The second argument is an offset into the buffer, not the stream: 40 bytes from stream
    // position 1000 land at buf[30] to buf[69], and the 0x5A filler on both sides shows any stray
    // write.
    ASSERT_EQ(s->Read(buf.data(), 30, 40), 40u);
    for (size_t i = 0; i < 30; ++i) ASSERT_EQ(buf[i], 0x5A) << i;
    for (size_t i = 70; i < 100; ++i) ASSERT_EQ(buf[i], 0x5A) << i;
    EXPECT_TRUE(std::equal(buf.begin() + 30, buf.begin() + 70, m_Plain.begin() + 1000));
}

TEST_P(CABStreamTest, ShortReadAtTheEndLeavesTheRestOfTheBuffer) {
    auto s = open(m_Salt);
    // The stream has 70000 bytes, so the position is 69995 and only 5 of the 16 requested bytes
    // exist.
    s->Seek(-5, SeekOrigin::End);
    std::vector<uint8_t> buf(16, 0x11);
    ASSERT_EQ(s->Read(buf.data(), 0, 16), 5u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 5, m_Plain.end() - 5));
    for (size_t i = 5; i < 16; ++i) EXPECT_EQ(buf[i], 0x11);
}

TEST_P(CABStreamTest, RandomSeeksAgreeWithThePlaintext) {
    auto s = open(m_Salt);
    std::mt19937 rng(5);
    std::vector<uint8_t> buf(5000);
    for (int i = 0; i < 200; ++i) {
        size_t pos = rng() % m_Plain.size();
        // Clipping to what is left means that each read must return the full count: at position
        // 69990, n is at most 10. A count of zero can occur too and must be accepted.
        size_t n = std::min<size_t>(rng() % buf.size(), m_Plain.size() - pos);
        s->SetPosition(static_cast<int64_t>(pos));
        ASSERT_EQ(s->Read(buf.data(), 0, n), n);
        ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + n, m_Plain.begin() + pos)) << pos << "+" << n;
    }
}

TEST_P(CABStreamTest, AnotherPackageNameGivesGarbage) {
    auto s = open(CABStream::PackageSalt(test::kTestSaltPrefix, "resourcesdynamic_artres_sounds.unity3d"));
    auto got = s->ReadToEnd();
    ASSERT_EQ(got.size(), m_Plain.size());
    size_t same = 0;
    for (size_t i = 0; i < got.size(); ++i) same += got[i] == m_Plain[i];
    // Under a wrong keystream a byte still matches by chance about once in 256, some 273 times in
    // 70000. The limit of 700 leaves room for that but catches a partly correct result.
    EXPECT_LT(same, got.size() / 100);
}

TEST_P(CABStreamTest, WriteEnciphersLikeTheReferenceAndKeepsTheCallersBuffer) {
    auto base = std::make_unique<MemoryStream>();
    // The stream takes over the base, so this pointer is good only while s lives.
    auto* raw = base.get();
    CABStream s(std::move(base), test::kTestPassPhrase, m_Salt, GetParam());
    auto copy = m_Plain;
    // The first write ends 5 bytes into a block, so the second has to resume the keystream there.
    // Enciphering in place would show up as a changed copy.
    s.Write(copy.data(), 0, 37);
    s.Write(copy.data(), 37, copy.size() - 37);
    EXPECT_EQ(copy, m_Plain);
    EXPECT_EQ(raw->ToArray(), m_Cipher);
}

// Block numbers past 2^32: a sparse file whose ciphertext lies beyond 64 GiB.
TEST_P(CABStreamTest, PositionsPast64GiBUseAll64CounterBits) {
    bv::test::TempDir dir;
    // Block 2^32 starts at 64 GiB. This position is in block 70 * 2^26 + 1 = 4697620481, at offset
    // 5, so a block number cut to 32 bits would select the keystream of a much earlier block.
    const int64_t far = (int64_t{70} << 30) + 21;
    auto plain = Random(200, 9);
    auto cipher = test::CipherReference().ctr(test::kTestPassPhrase, m_Salt, far, plain);
    {
        FileStream f((dir / "big.unity3d").string(), FileMode::Create, FileAccess::Write);
        f.SetPosition(far);
        f.Write(cipher.data(), 0, cipher.size());
    }
    CABStream s(FileStream::OpenRead((dir / "big.unity3d").string()), test::kTestPassPhrase, m_Salt, GetParam());
    s.SetPosition(far);
    std::vector<uint8_t> got(plain.size());
    ASSERT_EQ(s.Read(got.data(), 0, got.size()), got.size());
    EXPECT_EQ(got, plain);
}

INSTANTIATE_TEST_SUITE_P(Backends, CABStreamTest, ::testing::Values(Backend::AesNi, Backend::OpenSsl),
                         [](const auto& info) { return info.param == Backend::AesNi ? "AesNi" : "OpenSsl"; });

// A package enciphered on disk and read through CABStream by the package reader.
TEST(CABStreamPackageTest, PackageReadsBackThroughTheCipher) {
    bv::test::TempDir dir;
    const std::string name = "resourcesdynamic_artres_ui.unity3d";
    const auto salt = CABStream::PackageSalt(test::kTestSaltPrefix, name);
    const std::string path = (dir / name).string();
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
    {
        // The scope ends the writer first and then the stream, so the file is closed before it is
        // opened for reading.
        auto out = std::make_shared<CABStream>(
            std::make_unique<FileStream>(path, FileMode::Create, FileAccess::ReadWrite), test::kTestPassPhrase, salt);
        PackageWriter w(*out);
        w.Add("panel.json", "TextAsset", std::string("{\"a\":1}"));
        w.Add("big.bytes", "TextAsset", big, Compression::Zstd);
        w.Finish();
    }
    auto in = std::make_shared<CABStream>(FileStream::OpenRead(path), test::kTestPassPhrase, salt);
    auto reader = PackageReader::Open(in);
    auto bytes = reader->ReadEntry("big.bytes");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), big);
    bytes = reader->ReadEntry("panel.json");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{\"a\":1}");

    auto plainFile = bv::test::ReadFile(path);
    EXPECT_EQ(plainFile.find("panel.json"), std::string::npos) << "the TOC is not in the clear";

    auto wrong = std::make_shared<CABStream>(FileStream::OpenRead(path), test::kTestPassPhrase,
                                             CABStream::PackageSalt(test::kTestSaltPrefix, "other.unity3d"));
    // The stream itself accepts any salt, so it is the package reader that must notice the noise,
    // and already on opening.
    EXPECT_THROW(PackageReader::Open(wrong), PackageError);
}

TEST(CABStreamPackageTest, MissingBaseStreamIsAnError) {
    EXPECT_THROW(CABStream(nullptr, test::kTestPassPhrase, {}), IoError);
}

}  // namespace
}  // namespace bv::fw
