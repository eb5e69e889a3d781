/*
 * Builds packages in memory, opens them with PackageReader and checks that the content comes back
 * unchanged, that a read touches only the bytes it needs, and that damaged input ends in
 * PackageError. Sound packages come from BuildPackage; Craft and TocEntry put together by hand the
 * ones whose fields contradict each other. Open checks the header and the table of contents (TOC),
 * while an entry's data is checked when ReadEntry reads it, so the damage tests look at both
 * stages. The last test covers what the writer itself refuses.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/content/LittleEndian.h"
#include "engine/content/PackageChecksum.h"
#include "engine/content/PackageReader.h"
#include "engine/content/PackageWriter.h"
#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "tests/engine/content/CountingStream.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace pf = package_format;

std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// The standard fixes the sequence of mt19937 for a given seed, so the bytes are the same on every
// run and platform. Random bytes do not shrink under compression.
std::string Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// The mix covers the writer's choices: stored plain as asked, empty, very compressible, and noise
// for which compression is asked but brings nothing.
std::vector<PackageSource> SampleSources() {
    return {
        {"hello.txt", "TextAsset", "hello, world", Compression::None},
        {"empty.bytes", "TextAsset", "", Compression::Zstd},
        {"repeat.json", "TweenPack", std::string(50000, 'r'), Compression::Zstd},
        {"noise.bin", "TextAsset", Noise(3000, 1), Compression::Zstd},  // incompressible: stored raw
        {"ui_gray.mat", "Material", "{\"shader\":\"UI/Gray\"}", Compression::None},
    };
}

std::shared_ptr<MemoryStream> Memory(std::vector<uint8_t> bytes) {
    return std::make_shared<MemoryStream>(std::move(bytes), false);
}

TEST(PackageReaderTest, RoundTripsThroughFileAndMemory) {
    test::TempDir dir;
    auto bytes = BuildPackage(SampleSources());
    test::WriteFile(dir / "p.unity3d", Text(bytes));
    std::vector<std::shared_ptr<Stream>> streams = {Memory(bytes), FileStream::OpenRead((dir / "p.unity3d").string())};
    // The same checks run over a memory stream and a file stream, so the reader may not rely on
    // either kind.
    for (auto& s : streams) {
        auto reader = PackageReader::Open(s);
        ASSERT_EQ(reader->entries().size(), 5u);
        EXPECT_EQ(reader->entries()[2].name, "repeat.json") << "TOC keeps the order of writing";
        for (const auto& src : SampleSources()) {
            const PackageEntry* e = reader->find(src.name);
            ASSERT_NE(e, nullptr) << src.name;
            EXPECT_EQ(e->type, src.type);
            EXPECT_EQ(Text(reader->ReadEntry(*e)), src.bytes) << src.name;
        }
        EXPECT_EQ(reader->find("repeat.json")->compression, Compression::Zstd);
        // 50000 equal bytes must shrink to less than a fiftieth, which shows that the data really
        // was compressed.
        EXPECT_LT(reader->find("repeat.json")->storedSize, 1000u);
        EXPECT_EQ(reader->find("noise.bin")->compression, Compression::None);
        EXPECT_FALSE(reader->contains("Hello.txt")) << "names are exact";
        EXPECT_THROW(reader->ReadEntry("missing"), PackageError);
    }
}

TEST(PackageReaderTest, ReadingOneAssetReadsOnlyItsBytes) {
    std::vector<PackageSource> sources;
    // Each entry differs in length and in content, so the bytes of a neighbour could not pass for
    // those of a17.
    for (int i = 0; i < 50; ++i) sources.push_back({"a" + std::to_string(i), "TextAsset", Noise(1000 + i, i)});
    auto counting = std::make_shared<test::CountingStream>(Memory(BuildPackage(sources)));
    auto reader = PackageReader::Open(counting);
    // What Open read is noted and then cleared, so the figures below belong to ReadEntry alone.
    const size_t afterOpen = counting->reads.size();
    counting->reads.clear();
    counting->bytesRead = 0;

    const PackageEntry* e = reader->find("a17");
    EXPECT_EQ(Text(reader->ReadEntry(*e)), sources[17].bytes);
    // An equal byte count together with a first read at the entry's offset means that nothing of
    // the other entries was fetched.
    EXPECT_EQ(counting->bytesRead, e->storedSize);
    ASSERT_FALSE(counting->reads.empty());
    EXPECT_EQ(counting->reads.front().first, int64_t(e->offset));
    EXPECT_LE(afterOpen, 2u) << "header and TOC, once";
}

TEST(PackageReaderTest, ThousandEntriesAndLookups) {
    std::vector<PackageSource> sources;
    for (int i = 0; i < 1000; ++i) sources.push_back({"asset_" + std::to_string(i) + ".bytes", "TextAsset", std::to_string(i * i)});
    auto reader = PackageReader::Open(Memory(BuildPackage(sources)));
    ASSERT_EQ(reader->entries().size(), 1000u);
    // 999 squared. The first and the last entry are read, so both ends of the table are covered.
    EXPECT_EQ(Text(reader->ReadEntry("asset_999.bytes")), "998001");
    EXPECT_EQ(Text(reader->ReadEntry("asset_0.bytes")), "0");
}

// Open itself must refuse every shorter prefix, from the empty stream to one missing only its last
// byte. A partly copied package is therefore noticed before any entry is read.
TEST(PackageReaderTest, EveryTruncationIsAnError) {
    auto bytes = BuildPackage(SampleSources());
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        EXPECT_THROW(PackageReader::Open(Memory(cut)), PackageError) << "length " << n;
    }
}

// Any single damaged byte either fails with PackageError or changes nothing that is read.
TEST(PackageReaderTest, DamagedBytesNeverGiveWrongData) {
    auto sources = SampleSources();
    auto bytes = BuildPackage(sources);
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto bad = bytes;
        // XOR with a value other than zero always changes the byte, so each round really tests a
        // damaged package.
        bad[i] ^= 0x24;
        std::unique_ptr<PackageReader> reader;
        try {
            reader = PackageReader::Open(Memory(bad));
        } catch (const PackageError&) {
            // Damage noticed by Open ends the round. If Open succeeds, each entry must either read
            // back correctly or throw, and one that throws does not keep the others from being
            // checked.
            continue;
        }
        for (const auto& src : sources) {
            try {
                EXPECT_EQ(Text(reader->ReadEntry(src.name)), src.bytes) << "byte " << i;
            } catch (const PackageError&) {
            }
        }
    }
}

// Hand-made headers and TOCs that claim more than the stream holds.
std::vector<uint8_t> Craft(uint32_t count, uint64_t tocOffset, uint64_t tocSize, const std::vector<uint8_t>& body,
                           const std::vector<uint8_t>& toc, bool goodCrc = true) {
    // The header fields take 4 + 2 + 2 + 4 + 4 + 8 + 8 + 8 = 40 bytes. The body and then the TOC
    // follow, so a TOC after a 32-byte body starts at kHeaderSize + 32. The count, offset and size
    // are written as given, true or not.
    std::vector<uint8_t> out(pf::kMagic, pf::kMagic + 4);
    le::Put<uint16_t>(out, pf::kVersion);
    le::Put<uint16_t>(out, 0);
    le::Put<uint32_t>(out, count);
    le::Put<uint32_t>(out, 0);
    // The checksum is computed over the very TOC passed in, so a package with a bad entry gets
    // past this check and reaches the one it is meant for.
    le::Put<uint64_t>(out, goodCrc ? PackageChecksum(toc) : 0);
    le::Put<uint64_t>(out, tocOffset);
    le::Put<uint64_t>(out, tocSize);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), toc.begin(), toc.end());
    return out;
}

// Writes one TOC record without checking it. The last field stays zero, which is enough here
// because these packages are only opened and their entries never read.
std::vector<uint8_t> TocEntry(const std::string& name, uint64_t offset, uint64_t stored, uint64_t raw, uint8_t comp) {
    std::vector<uint8_t> t;
    le::PutString16(t, name);
    le::PutString16(t, "TextAsset");
    le::Put<uint64_t>(t, offset);
    le::Put<uint64_t>(t, stored);
    le::Put<uint64_t>(t, raw);
    le::Put<uint8_t>(t, comp);
    le::Put<uint64_t>(t, 0);
    return t;
}

TEST(PackageReaderTest, HostileHeadersAndTocsAreRejected) {
    const uint64_t h = pf::kHeaderSize;
    std::vector<uint8_t> body(32, 'b');
    // A correct entry that fills the 32-byte body exactly. Cases with a fault in the header reuse
    // it, so that the header is the only thing wrong.
    auto one = TocEntry("a", h, 32, 32, 0);
    auto two = one;
    auto dup = TocEntry("a", h, 1, 1, 0);
    two.insert(two.end(), dup.begin(), dup.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> badMagic = Craft(1, h + 32, one.size(), body, one);
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = Craft(1, h + 32, one.size(), body, one);
    // Byte 4 is the low byte of the version, right after the four magic bytes.
    badVersion[4] = 9;
    // Each case breaks one rule and names a word of the message it must produce. The wrapping
    // cases pick offsets whose end overflows: ~0 - 4 plus 10 gives 5 in 64 bits, which a plain
    // comparison of offset + size with the length would accept. The 33-byte entry reaches a single
    // byte into the TOC, and the one of 2^50 bytes must be refused from its stated size, before
    // anything is unpacked.
    const Case cases[] = {
        {"bad magic", badMagic, "magic"},
        {"unknown version", badVersion, "version"},
        {"count past the cap", Craft(0xffffffff, h + 32, one.size(), body, one), "too many"},
        {"count larger than the TOC holds", Craft(1000, h + 32, one.size(), body, one), "too small"},
        {"TOC past the end", Craft(1, h + 32, 1ull << 40, body, one), "outside"},
        {"TOC offset wraps", Craft(1, ~0ull - 4, 10, body, one), "outside"},
        {"TOC inside the header", Craft(1, 3, one.size(), body, one), "outside"},
        {"TOC checksum", Craft(1, h + 32, one.size(), body, one, false), "checksum"},
        {"entry past the TOC", [&] { auto t = TocEntry("a", h, 33, 33, 0); return Craft(1, h + 32, t.size(), body, t); }(), "outside"},
        {"entry offset wraps", [&] { auto t = TocEntry("a", ~0ull, 2, 2, 0); return Craft(1, h + 32, t.size(), body, t); }(), "outside"},
        {"huge raw size", [&] { auto t = TocEntry("a", h, 32, 1ull << 50, 1); return Craft(1, h + 32, t.size(), body, t); }(), "too large"},
        {"sizes disagree", [&] { auto t = TocEntry("a", h, 32, 31, 0); return Craft(1, h + 32, t.size(), body, t); }(), "inconsistent"},
        {"unknown compression", [&] { auto t = TocEntry("a", h, 32, 32, 7); return Craft(1, h + 32, t.size(), body, t); }(), "compression"},
        {"duplicate names", Craft(2, h + 32, two.size(), body, two), "duplicate"},
        {"empty name", [&] { auto t = TocEntry("", h, 1, 1, 0); return Craft(1, h + 32, t.size(), body, t); }(), "name"},
    };
    for (const Case& c : cases) {
        // Caught by hand instead of with EXPECT_THROW because the message matters: a package
        // refused for the wrong reason fails the test too.
        try {
            PackageReader::Open(Memory(c.bytes));
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const PackageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(PackageReaderTest, DamagedCompressedEntryIsAnErrorOnRead) {
    auto bytes = BuildPackage({{"z", "TextAsset", std::string(10000, 'z'), Compression::Zstd}});
    auto reader = PackageReader::Open(Memory(bytes));
    const PackageEntry e = *reader->find("z");
    // The first, middle and last stored bytes, so damage at either end of the compressed data must
    // be noticed as well.
    for (uint64_t at : {e.offset, e.offset + e.storedSize / 2, e.offset + e.storedSize - 1}) {
        auto bad = bytes;
        bad[at] ^= 0xff;
        // Opening still succeeds, because the TOC is intact and the entry's data is not looked at
        // until it is read.
        auto r = PackageReader::Open(Memory(bad));
        EXPECT_THROW(r->ReadEntry("z"), PackageError) << at;
    }
}

// A duplicate name, an empty name, an empty type and an overlong name are each refused without
// spoiling the writer, which can still finish. After Finish it takes no more entries.
TEST(PackageWriterTest, RejectsBadNamesAndUnseekableUse) {
    MemoryStream out;
    PackageWriter w(out);
    w.Add("a", "TextAsset", std::string("1"));
    EXPECT_THROW(w.Add("a", "TextAsset", std::string("2")), PackageError);
    EXPECT_THROW(w.Add("", "TextAsset", std::string("2")), PackageError);
    EXPECT_THROW(w.Add("b", "", std::string("2")), PackageError);
    EXPECT_THROW(w.Add(std::string(2000, 'n'), "TextAsset", std::string("2")), PackageError);
    w.Finish();
    EXPECT_THROW(w.Add("c", "TextAsset", std::string("3")), PackageError);
    auto view = MemoryStream::View(out.bytes());
    // The stream is refused by the constructor, not by a later Add. The braces matter: with
    // parentheses the statement would declare a new variable called view.
    EXPECT_THROW(PackageWriter{view}, PackageError);
}

}  // namespace
}  // namespace bv
