// The message buffer's encodings, byte for byte, and its misuse errors.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/net/ByteBuffer.h"
#include "framework/net/Converter.h"

namespace bv::fw::test {
namespace {

std::string hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    // unsigned char keeps bytes from 0x80 up positive; as plain char they could be negative and
    // index outside the digits. 0xAB gives d[10] and d[11], AB.
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Takes ints so that values such as 0xFF can be listed without a narrowing error, and appends them
// one by one so that zero bytes are kept.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

TEST(ByteBuffer, WritesEachTypeInItsWireEncoding) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        const char* hexBytes;
    };
    // Integers and counts go low byte first, float and double high byte first. A string has a
    // 16-bit count, bytes and buffers a 32-bit one. The accented letter is two bytes, so its
    // string is 1 + 2 = 3 long. The length 2 given to std::string keeps the leading zero, where a
    // plain literal would end.
    std::vector<Case> cases = {
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, "AB"},
        {"short is little-endian", [](ByteBuffer& b) { b.WriteShort(0x1234); }, "34 12"},
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, "01 00 00 00"},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, "FE FF FF FF"},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708LL); }, "08 07 06 05 04 03 02 01"},
        {"long min", [](ByteBuffer& b) { b.WriteLong(std::numeric_limits<int64_t>::min()); }, "00 00 00 00 00 00 00 80"},
        {"float is big-endian", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, "3F 80 00 00"},
        {"double is big-endian", [](ByteBuffer& b) { b.WriteDouble(-2.0); }, "C0 00 00 00 00 00 00 00"},
        {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, "00 00"},
        {"string counts UTF-8 bytes", [](ByteBuffer& b) { b.WriteString("h\xC3\xA9"); }, "03 00 68 C3 A9"},
        {"bytes with a 32-bit count", [](ByteBuffer& b) { b.WriteBytes(std::string("\0\1", 2)); }, "02 00 00 00 00 01"},
        {"buffer as bytes", [](ByteBuffer& b) { b.WriteBuffer("z"); }, "01 00 00 00 7A"},
    };
    for (const auto& c : cases) {
        ByteBuffer b;
        c.write(b);
        EXPECT_EQ(hex(b.ToBytes()), c.hexBytes) << c.name;
    }
}

TEST(ByteBuffer, ReadsBackWhatWasWritten) {
    // The bytes carry no type marks, so the reads below must come in the order of the writes.
    ByteBuffer w;
    w.WriteByte(200);
    // The largest unsigned 16-bit value; a signed read would give -1.
    w.WriteShort(65535);
    w.WriteInt(std::numeric_limits<int32_t>::min());
    w.WriteLong(-1234567890123LL);
    w.WriteFloat(0.125f);
    w.WriteDouble(3.5);
    // 65535 bytes is the most the 16-bit count of a string can state.
    std::string longest(65535, 'q');
    w.WriteString(longest);
    w.WriteBytes(std::string("\0x\0", 3));
    w.WriteString("");
    ByteBuffer r(w.ToBytes());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_EQ(r.ReadShort(), 65535);
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadLong(), -1234567890123LL);
    EXPECT_EQ(r.ReadFloat(), 0.125f);
    EXPECT_EQ(r.ReadDouble(), 3.5);
    EXPECT_EQ(r.ReadString(), longest);
    EXPECT_EQ(r.ReadBytes(), std::string("\0x\0", 3));
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.Remaining(), 0u);
}

// A round trip cannot notice a byte order that is wrong in both directions, so the reader is also
// given known bytes.
TEST(ByteBuffer, ReadFloatOfTheWireBytesOfOne) {
    ByteBuffer r(bytes({0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(r.ReadFloat(), 1.0f);
}

TEST(ByteBuffer, FixedReadsPastTheEndFailCountedReadsReturnWhatRemains) {
    struct Case {
        const char* name;
        std::string data;
        std::function<void(ByteBuffer&)> read;
    };
    // Each row is shorter than the fixed-size value it reads. The last two are cut inside the
    // count itself, which is 2 bytes for a string and 4 for bytes, so they fail as well.
    std::vector<Case> fixed = {
        {"byte of nothing", "", [](ByteBuffer& b) { b.ReadByte(); }},
        {"short of one byte", bytes({1}), [](ByteBuffer& b) { b.ReadShort(); }},
        {"int of three", bytes({1, 2, 3}), [](ByteBuffer& b) { b.ReadInt(); }},
        {"long of seven", bytes({1, 2, 3, 4, 5, 6, 7}), [](ByteBuffer& b) { b.ReadLong(); }},
        {"float of two", bytes({1, 2}), [](ByteBuffer& b) { b.ReadFloat(); }},
        {"double of four", bytes({1, 2, 3, 4}), [](ByteBuffer& b) { b.ReadDouble(); }},
        {"string count cut", bytes({5}), [](ByteBuffer& b) { b.ReadString(); }},
        {"bytes count cut", bytes({5, 0}), [](ByteBuffer& b) { b.ReadBytes(); }},
    };
    for (const auto& c : fixed) {
        ByteBuffer r(c.data);
        try {
            c.read(r);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ByteBufferError& e) {
            EXPECT_NE(std::string(e.what()).find("end of stream"), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // The count says 10 but two bytes follow: a count that was read whole is met with what
    // remains, not with an error.
    ByteBuffer s(bytes({10, 0, 'a', 'b'}));
    EXPECT_EQ(s.ReadString(), "ab");
    ByteBuffer b(bytes({10, 0, 0, 0, 'c'}));
    EXPECT_EQ(b.ReadBytes(), "c");
    EXPECT_EQ(b.Remaining(), 0u);
    // Four FF bytes are -1 as a signed count. That is refused, not cut down to the byte that
    // remains.
    ByteBuffer negative(bytes({0xFF, 0xFF, 0xFF, 0xFF, 'c'}));
    EXPECT_THROW(negative.ReadBytes(), ByteBufferError);
}

TEST(ByteBuffer, MisuseIsAnErrorNamingTheOperation) {
    ByteBuffer writer;
    EXPECT_THROW(writer.ReadByte(), ByteBufferError);
    ByteBuffer reader(std::string("abc"));
    EXPECT_THROW(reader.WriteInt(1), ByteBufferError);
    EXPECT_THROW(reader.ToBytes(), ByteBufferError);
    ByteBuffer nullData(std::nullopt);
    EXPECT_TRUE(nullData.IsWriter()) << "no data makes a writer";
    nullData.WriteByte(1);
    EXPECT_EQ(nullData.ToBytes(), bytes({1}));

    ByteBuffer closed;
    closed.WriteInt(5);
    closed.Close();
    try {
        closed.WriteInt(6);
        ADD_FAILURE() << "write after Close";
    } catch (const ByteBufferError& e) {
        EXPECT_STREQ(e.what(), "ByteBuffer.WriteInt: the buffer is closed");
    }
    // The bytes have to be taken before Close, which rules out ToBytes as well as writing.
    EXPECT_THROW(closed.ToBytes(), ByteBufferError);

    // A count of 16 bits cannot carry 65536 bytes: refused instead of writing a wrapped count.
    ByteBuffer big;
    // 65536 would wrap to a count of 0. The length is checked before the count is written, so the
    // buffer stays empty.
    EXPECT_THROW(big.WriteString(std::string(65536, 'x')), ByteBufferError);
    EXPECT_EQ(big.ToBytes(), "") << "nothing of the refused string was written";
}

TEST(Converter, SwapsTheTwoBytesOfAShort) {
    EXPECT_EQ(Converter::swapByteOrder(0x1234), 0x3412);
    EXPECT_EQ(Converter::swapByteOrder(0x00FF), 0xFF00);
    // Big-endian bytes 12 34 read little-endian are 0x3412; GetBigEndian gives the real 0x1234.
    EXPECT_EQ(Converter::GetBigEndian(0x3412), 0x1234);
    // Swapping twice restores the value.
    EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian(0xBEEF)), 0xBEEF);
}

}  // namespace
}  // namespace bv::fw::test
