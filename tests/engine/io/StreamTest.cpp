/*
 * Checks the Stream contract by writing known bytes, moving the position and reading back. One
 * parameterised suite runs the shared rules against a memory stream and a file stream, so the two
 * must agree on lengths, end-of-stream reads, clamping and errors. The plain tests after it cover
 * what belongs to one kind: path errors and 64-bit offsets for files, borrowed bytes for memory
 * views, and independent positions for windows on a shared parent. Misuse is expected to surface
 * as IoError, while a plain Read at the end just returns 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SubStream.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

// The values step by 7 modulo 256, so 256 neighbouring bytes are all different and a read from a
// slightly wrong offset shows up. Index 36 gives 255 and index 37 wraps to 6.
std::vector<uint8_t> Iota(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

// The same contract run over every writable stream kind.
class WritableStreamContract : public ::testing::TestWithParam<std::string> {
protected:
    // Any parameter other than "memory" selects the file stream. The caller's stream is a local of
    // the test body, so it is destroyed before m_Dir, which belongs to the fixture.
    std::unique_ptr<Stream> make() {
        if (GetParam() == "memory") return std::make_unique<MemoryStream>();
        return std::make_unique<FileStream>((m_Dir / "s.bin").string(), FileMode::Create, FileAccess::ReadWrite);
    }
    test::TempDir m_Dir;
};

TEST_P(WritableStreamContract, WriteSeekReadRoundTrip) {
    auto s = make();
    auto data = Iota(1000);
    s->Write(data.data(), 0, data.size());
    EXPECT_EQ(s->Length(), 1000);
    EXPECT_EQ(s->Position(), 1000);

    // 1000 - 10 = 990: offsets from the end are negative to move back, and Seek returns the new
    // absolute position.
    EXPECT_EQ(s->Seek(-10, SeekOrigin::End), 990);
    uint8_t buf[32] = {};
    // The second argument is an offset into buf, not into the stream. 28 bytes are asked for and
    // 10 remain, so they land in buf[4] to buf[13].
    EXPECT_EQ(s->Read(buf, 4, 32 - 4), 10u) << "a read at the end returns what is left";
    EXPECT_EQ(buf[0], 0) << "bytes before offset untouched";
    EXPECT_TRUE(std::equal(buf + 4, buf + 14, data.begin() + 990));
    // The position is now 1000, and reading there is a normal end, not an error.
    EXPECT_EQ(s->Read(buf, 0, 8), 0u);

    EXPECT_EQ(s->Seek(100, SeekOrigin::Begin), 100);
    EXPECT_EQ(s->Seek(5, SeekOrigin::Current), 105);
    s->ReadExactly(buf, 8);
    EXPECT_TRUE(std::equal(buf, buf + 8, data.begin() + 105));
}

TEST_P(WritableStreamContract, WritePastEndExtendsWithZeros) {
    auto s = make();
    // Moving past the end is allowed. The gap is filled by the write that follows, giving 10 zeros
    // plus 1 byte.
    s->SetPosition(10);
    uint8_t one = 0xAB;
    s->Write(&one, 0, 1);
    EXPECT_EQ(s->Length(), 11);
    s->SetPosition(0);
    auto all = s->ReadToEnd();
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0], 0);
    EXPECT_EQ(all[10], 0xAB);
}

TEST_P(WritableStreamContract, SetLengthTruncatesAndClampsPosition) {
    auto s = make();
    auto data = Iota(100);
    s->Write(data.data(), 0, data.size());
    // The write left the position at 100, beyond the new end, so it has to be pulled back to 40.
    s->SetLength(40);
    EXPECT_EQ(s->Length(), 40);
    EXPECT_EQ(s->Position(), 40);
}

TEST_P(WritableStreamContract, BadArgumentsAndClosedStreamThrow) {
    auto s = make();
    EXPECT_THROW(s->SetPosition(-1), IoError);
    EXPECT_THROW(s->Seek(-1, SeekOrigin::Begin), IoError);
    EXPECT_THROW(s->SetLength(-5), IoError);
    s->Close();
    // CanRead still answers after Close, with false, whereas the calls below that need an open
    // stream throw.
    EXPECT_FALSE(s->CanRead());
    uint8_t b[4];
    EXPECT_THROW(s->Read(b, 0, 4), IoError);
    EXPECT_THROW(s->Length(), IoError);
    EXPECT_THROW(s->ReadExactly(b, 4), IoError);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WritableStreamContract, ::testing::Values("memory", "file"));

TEST(FileStreamTest, OpenErrorsNameThePathAndReason) {
    test::TempDir dir;
    auto missing = (dir / "nope.bin").string();
    // A try block is used because the message is inspected: it must hold both the path and the
    // system's reason.
    try {
        FileStream f(missing, FileMode::Open, FileAccess::Read);
        FAIL() << "opened a missing file";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
    // On Linux a directory can be opened for reading, so a successful open is not enough to accept
    // the path.
    EXPECT_THROW(FileStream(dir.str(), FileMode::Open, FileAccess::Read), IoError) << "a directory";
    test::WriteFile(dir / "x", "abc");
    EXPECT_THROW(FileStream((dir / "x").string(), FileMode::CreateNew, FileAccess::Write), IoError);
}

TEST(FileStreamTest, ReadOnlyFileRefusesWrites) {
    test::TempDir dir;
    test::WriteFile(dir / "r.bin", "hello");
    auto f = FileStream::OpenRead((dir / "r.bin").string());
    EXPECT_FALSE(f->CanWrite());
    uint8_t b = 1;
    EXPECT_THROW(f->Write(&b, 0, 1), IoError);
    EXPECT_THROW(f->SetLength(1), IoError);
    // The file must be unchanged after both refusals. A SetLength(1) that got through would leave
    // just "h".
    EXPECT_EQ(test::ReadFile(dir / "r.bin"), "hello");
}

TEST(FileStreamTest, OffsetsPastFourGigabytesWork) {
    test::TempDir dir;
    auto path = (dir / "sparse.bin").string();
    // This is 5368709123. Cut to 32 bits it would become 1073741827, so a narrow offset anywhere
    // would give the wrong length or position. The int64_t operand keeps the shift itself from
    // overflowing.
    const int64_t far = (int64_t{5} << 30) + 3;  // sparse: costs no disk space
    {
        // The inner scope closes the writer before the file is opened again for reading.
        FileStream f(path, FileMode::Create, FileAccess::ReadWrite);
        f.SetPosition(far);
        const uint8_t tail[3] = {9, 8, 7};
        f.Write(tail, 0, 3);
        EXPECT_EQ(f.Length(), far + 3);
    }
    FileStream f(path, FileMode::Open, FileAccess::Read);
    f.Seek(-3, SeekOrigin::End);
    EXPECT_EQ(f.Position(), far);
    uint8_t got[3];
    f.ReadExactly(got, 3);
    EXPECT_EQ(got[0], 9);
    EXPECT_EQ(got[2], 7);
}

TEST(MemoryStreamTest, ViewIsReadOnlyAndCopiesNothing) {
    const auto data = Iota(64);
    auto view = MemoryStream::View(data);
    EXPECT_FALSE(view.CanWrite());
    // Equal addresses prove that the view borrows the vector's storage, so the vector has to
    // outlive it.
    EXPECT_EQ(view.bytes().data(), data.data());
    uint8_t b = 0;
    EXPECT_THROW(view.Write(&b, 0, 1), IoError);
    EXPECT_THROW(view.SetLength(0), IoError);
    view.SetPosition(63);
    EXPECT_EQ(view.Read(&b, 0, 1), 1u);
    EXPECT_EQ(b, data[63]);
}

TEST(MemoryStreamTest, ReadExactlyReportsTheShortfall) {
    MemoryStream s(Iota(5), false);
    uint8_t buf[10];
    try {
        s.ReadExactly(buf, 10);
        FAIL();
    } catch (const IoError& e) {
        // The message gives the number of bytes that were available, 5 of the 10 requested.
        EXPECT_NE(std::string(e.what()).find("got 5"), std::string::npos) << e.what();
    }
}

TEST(SubStreamTest, WindowHasItsOwnPositionsAndBounds) {
    auto parent = std::make_shared<MemoryStream>(Iota(100));
    // The first window covers parent bytes 10 to 29 and the second 50 to 54, and both share one
    // parent.
    SubStream a(parent, 10, 20);
    SubStream b(parent, 50, 5);
    EXPECT_EQ(a.Length(), 20);
    EXPECT_FALSE(a.CanWrite());

    uint8_t buf[64];
    EXPECT_EQ(a.Read(buf, 0, 4), 4u);
    EXPECT_EQ(b.Read(buf + 4, 0, 64), 5u) << "clamped to the window";
    // The read through b moved elsewhere in the parent, yet a continues at its own offset 4, which
    // is parent byte 14.
    EXPECT_EQ(a.Read(buf + 9, 0, 2), 2u) << "interleaved windows keep their own place";
    auto whole = parent->ToArray();
    EXPECT_TRUE(std::equal(buf, buf + 4, whole.begin() + 10));
    EXPECT_TRUE(std::equal(buf + 4, buf + 9, whole.begin() + 50));
    EXPECT_TRUE(std::equal(buf + 9, buf + 11, whole.begin() + 14));

    a.Seek(0, SeekOrigin::End);
    EXPECT_EQ(a.Read(buf, 0, 8), 0u);
    // As with an ordinary stream, a position beyond the window is accepted and reads there return
    // 0.
    a.SetPosition(1000);
    EXPECT_EQ(a.Read(buf, 0, 8), 0u);
    EXPECT_THROW(a.Write(buf, 0, 1), IoError);
}

TEST(SubStreamTest, WindowOutsideParentIsRejected) {
    auto parent = std::make_shared<MemoryStream>(Iota(100));
    struct Case {
        int64_t start, length;
    };
    // A window needs a start and length of at least 0 and an end of at most 100. {99, 2} ends at
    // 101, and {101, 0} starts too late even though it is empty. In the last case start + length
    // overflows int64_t, so the bound must not rely on that sum.
    for (Case c : {Case{-1, 5}, Case{0, 101}, Case{99, 2}, Case{101, 0}, Case{10, -1},
                   Case{1, std::numeric_limits<int64_t>::max()}}) {
        EXPECT_THROW(SubStream(parent, c.start, c.length), IoError) << c.start << "+" << c.length;
    }
    // An empty window exactly at the parent's end is still inside it.
    EXPECT_NO_THROW(SubStream(parent, 100, 0));
}

}  // namespace
}  // namespace bv
