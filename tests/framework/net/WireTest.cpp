// Frame reassembly and the per-connection DEFLATE streams, checked against plain zlib.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/net/ZipUtil.h"
#include "framework/net/wire/Deflater.h"
#include "framework/net/wire/FrameAssembler.h"
#include "framework/net/wire/Inflater.h"
#include "tests/framework/net/RawFraming.h"

namespace bv::fw::test {
namespace {

using wire::Frame;
using wire::FrameAssembler;

// Owns a copy of the payload, so the comparison doesn't rest on bytes the assembler lends out
// during the callback.
struct Got {
    bool compressed;
    int rpc;
    std::string payload;
    bool operator==(const Got&) const = default;
};

// Cuts are absolute offsets in rising order; each ends a read that starts where the last one
// ended. Cuts {2} on an 18-byte stream give Append calls of 2 and 16 bytes, and no cuts give one
// call. A cut below the previous one would make end - at wrap, since both are unsigned.
std::vector<Got> feed(FrameAssembler& a, const std::string& bytes, const std::vector<size_t>& cuts) {
    std::vector<Got> got;
    size_t at = 0;
    auto push = [&](size_t end) {
        a.Append(reinterpret_cast<const uint8_t*>(bytes.data()) + at, end - at,
                 [&](const Frame& f) { got.push_back({f.compressed, f.rpc, std::string(f.payload)}); });
        at = end;
    };
    for (size_t c : cuts) push(c);
    push(bytes.size());
    return got;
}

TEST(FrameAssembler, DeliversEveryFrameOnceWhateverTheReadsSplit) {
    // 0xffff must come back as 65535, not as -1. The 300-byte payload pushes the length past 255,
    // so the high length byte counts too.
    std::string one = raw::Frame(0x1234, "first payload", false);
    std::string two = raw::Frame(7, "", false);
    std::string three = raw::Frame(0xffff, std::string(300, 'z'), false);
    std::string stream = one + two + three;
    std::vector<Got> want = {{false, 0x1234, "first payload"}, {false, 7, ""}, {false, 0xffff, std::string(300, 'z')}};

    struct Case {
        const char* name;
        std::vector<size_t> cuts;
    };
    std::vector<size_t> everyByte;
    // Stops at size - 1, because feed sends the last byte itself.
    for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    std::vector<Case> cases = {
        {"all in one read", {}},
        {"byte by byte", everyByte},
        {"inside the length field", {1}},
        {"right after the length field", {2}},
        {"after three header bytes", {3}},
        {"on frame boundaries", {one.size(), one.size() + two.size()}},
        {"one byte before each boundary", {one.size() - 1, one.size() + two.size() - 1}},
    };
    for (const auto& c : cases) {
        FrameAssembler a;
        EXPECT_EQ(feed(a, stream, c.cuts), want) << c.name;
        EXPECT_EQ(a.buffered(), 0u) << c.name;
    }
}

TEST(FrameAssembler, KeepsAnIncompleteTailForTheNextRead) {
    FrameAssembler a;
    std::string f = raw::Frame(5, "abcdef", false);
    auto got = feed(a, f.substr(0, f.size() - 1), {});
    EXPECT_TRUE(got.empty());
    // The whole unfinished frame stays buffered, header included.
    EXPECT_EQ(a.buffered(), f.size() - 1);
    got = feed(a, f.substr(f.size() - 1), {});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "abcdef");
}

TEST(FrameAssembler, LengthBelowThreeIsAProtocolErrorAfterTheGoodFrames) {
    for (int length : {0, 1, 2}) {
        FrameAssembler a;
        // The length covers the flag byte and two rpc bytes, so an empty payload gives 3, the
        // least legal value. The braces build five chars and keep the zeros, where a plain C
        // string would end at the first one.
        std::string bytes = raw::Frame(1, "ok", false) + std::string{0, static_cast<char>(length), 1, 0, 0};
        std::vector<Got> got;
        EXPECT_THROW(a.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              [&](const Frame& f) { got.push_back({f.compressed, f.rpc, std::string(f.payload)}); }),
                     wire::FrameError)
            << length;
        EXPECT_EQ(got.size(), 1u) << "the frame before the bad one is delivered";
        EXPECT_EQ(a.buffered(), 0u);
    }
}

TEST(FrameAssembler, TheFlagByteIsReadAsIs) {
    FrameAssembler a;
    std::string f = raw::Frame(9, "x", false);
    // Index 2 follows the two-byte length. 0x80 has its lowest bit clear, so a check of bit 0
    // alone would miss it.
    f[2] = static_cast<char>(0x80);  // any non-zero flag means compressed
    auto got = feed(a, f, {});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].compressed);
}

TEST(DeflateStreams, OneStreamPerConnectionMakesIndependentMessages) {
    // Both objects live through all the sizes, so state left over from one message would spoil the
    // next.
    wire::Deflater deflater;
    wire::Inflater inflater;
    std::mt19937 rng(7);
    // Runs from an empty message, which must still give a valid stream, to sizes well beyond
    // DEFLATE's 32 KiB window.
    for (size_t size : {size_t(0), size_t(1), size_t(1024), size_t(70000), size_t(300000)}) {
        std::string data(size, '\0');
        for (auto& c : data) c = static_cast<char>(rng() % 16);  // compressible, not trivially
        std::string packed;
        deflater.Deflate(data, packed);
        // Every message is a complete raw stream that plain zlib reads on its own.
        EXPECT_EQ(raw::Inflate(packed), data) << size;
        std::string back;
        ASSERT_TRUE(inflater.Inflate(packed, back)) << size;
        EXPECT_EQ(back, data) << size;
    }
}

TEST(DeflateStreams, BadInputIsRefusedWithTheReason) {
    std::string good = raw::Deflate(std::string(5000, 'a'));
    struct Case {
        const char* name;
        std::string bytes;
        size_t cap;
        const char* reason;
    };
    // The low three bits of 0xff announce a last block of type 3, which DEFLATE reserves. Half a
    // stream and no bytes at all both run out before the last block ends.
    std::vector<Case> cases = {
        {"corrupt block type", std::string("\xff\xff\xff\xff", 4), 1 << 20, "corrupt"},
        {"cut short", good.substr(0, good.size() / 2), 1 << 20, "ends before"},
        {"empty", "", 1 << 20, "ends before"},
        {"one byte over the cap", good, 4999, "more than 4999"},
    };
    for (const auto& c : cases) {
        wire::Inflater inflater(c.cap);
        // Starts non-empty, so a failed call that left the old contents in place would be noticed.
        std::string out = "stale", error;
        EXPECT_FALSE(inflater.Inflate(c.bytes, out, &error)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // The stream is usable again after a failure.
        std::string ok;
        EXPECT_TRUE(inflater.Inflate(raw::Deflate("again"), ok)) << c.name;
        EXPECT_EQ(ok, "again") << c.name;
    }
    // The cap counts inflated bytes and is inclusive: the same 5000 bytes pass with 5000 and fail
    // with 4999.
    wire::Inflater exact(5000);
    std::string out;
    EXPECT_TRUE(exact.Inflate(good, out)) << "a payload exactly at the cap is accepted";
    EXPECT_EQ(out.size(), 5000u);
}

TEST(ZipUtil, RoundTripsAndRefusesGarbage) {
    std::string text = "hello hello hello hello";
    // Each direction is paired with plain zlib, so matching errors in Zip and Unzip can't cancel
    // out. Unzip reports failure by throwing, where Inflater returns false.
    std::string z = ZipUtil::Zip(text);
    EXPECT_EQ(raw::Inflate(z), text);
    EXPECT_EQ(ZipUtil::Unzip(raw::Deflate(text)), text);
    EXPECT_THROW(ZipUtil::Unzip(std::string("\xff\xff", 2)), std::runtime_error);
    EXPECT_THROW(ZipUtil::Unzip(raw::Deflate(std::string(100, 'a')), 99), std::runtime_error);
}

}  // namespace
}  // namespace bv::fw::test
