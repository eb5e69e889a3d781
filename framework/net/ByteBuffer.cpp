/*
 * Keeps one byte string and a mode that decides what may be done with it. Writes append to the
 * string's end, while reads copy from m_Position and move it forward, so values must be read in
 * the order and widths they were written. The public calls check the mode themselves or through
 * the read helpers, which also handle byte order and the end of the stream.
 */
#include "framework/net/ByteBuffer.h"

#include <bit>
#include <cstring>

namespace bv::fw {

ByteBuffer::ByteBuffer() = default;

ByteBuffer::ByteBuffer(std::optional<std::string> data) {
    // Present but empty data still makes a reader, one whose fixed-size reads all fail.
    if (data) {
        m_Stream = std::move(*data);
        m_Mode = Mode::Reader;
    }
}

void ByteBuffer::needWriter(const char* op) const {
    if (m_Mode == Mode::Closed) throw ByteBufferError(std::string("ByteBuffer.") + op + ": the buffer is closed");
    if (m_Mode != Mode::Writer) throw ByteBufferError(std::string("ByteBuffer.") + op + ": a reader buffer cannot be written");
}

void ByteBuffer::needReader(const char* op) const {
    if (m_Mode == Mode::Closed) throw ByteBufferError(std::string("ByteBuffer.") + op + ": the buffer is closed");
    if (m_Mode != Mode::Reader) throw ByteBufferError(std::string("ByteBuffer.") + op + ": a writer buffer cannot be read");
}

void ByteBuffer::writeLittle(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) m_Stream.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t ByteBuffer::readLittle(size_t n, const char* op) {
    needReader(op);
    // Checked before anything is consumed, so a failed read leaves m_Position where it was.
    if (Remaining() < n)
        throw ByteBufferError(std::string("ByteBuffer.") + op + ": end of stream (" + std::to_string(n) + " bytes wanted, " +
                              std::to_string(Remaining()) + " left)");
    uint64_t v = 0;
    // The cast to uint8_t matters where char is signed: a byte of 0x80 would otherwise extend its
    // sign over the higher bytes.
    for (size_t i = 0; i < n; ++i) v |= uint64_t(static_cast<uint8_t>(m_Stream[m_Position + i])) << (8 * i);
    m_Position += n;
    return v;
}

// The machine's little-endian image reversed, so the wire holds the value big-endian.
void ByteBuffer::writeBigImage(const void* v, size_t n) {
    // Room for a double, the widest value passed in; n must not exceed 8.
    unsigned char bytes[8];
    std::memcpy(bytes, v, n);
    if constexpr (std::endian::native == std::endian::little)
        for (size_t i = n; i-- > 0;) m_Stream.push_back(static_cast<char>(bytes[i]));
    else
        m_Stream.append(reinterpret_cast<const char*>(bytes), n);
}

void ByteBuffer::readBigImage(void* v, size_t n, const char* op) {
    needReader(op);
    if (Remaining() < n)
        throw ByteBufferError(std::string("ByteBuffer.") + op + ": end of stream (" + std::to_string(n) + " bytes wanted, " +
                              std::to_string(Remaining()) + " left)");
    unsigned char bytes[8];
    for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(m_Stream[m_Position + i]);
        // Undoes writeBigImage: the bytes 3F 80 00 00 are stored in reverse on a little-endian
        // machine and give 1.0f.
        if constexpr (std::endian::native == std::endian::little)
            bytes[n - 1 - i] = b;
        else
            bytes[i] = b;
    }
    std::memcpy(v, bytes, n);
    m_Position += n;
}

std::string ByteBuffer::readCounted(size_t n) {
    // A count of 10 with 4 bytes left returns those 4 and leaves the position at the end, without
    // an error.
    size_t take = n < Remaining() ? n : Remaining();
    std::string out = m_Stream.substr(m_Position, take);
    m_Position += take;
    return out;
}

void ByteBuffer::WriteByte(uint8_t v) {
    needWriter("WriteByte");
    writeLittle(v, 1);
}
void ByteBuffer::WriteShort(uint16_t v) {
    needWriter("WriteShort");
    writeLittle(v, 2);
}
void ByteBuffer::WriteInt(int32_t v) {
    needWriter("WriteInt");
    // The unsigned cast keeps the bit pattern, so -2 is written as FE FF FF FF.
    writeLittle(static_cast<uint32_t>(v), 4);
}
void ByteBuffer::WriteLong(int64_t v) {
    needWriter("WriteLong");
    writeLittle(static_cast<uint64_t>(v), 8);
}
void ByteBuffer::WriteFloat(float v) {
    needWriter("WriteFloat");
    writeBigImage(&v, 4);
}
void ByteBuffer::WriteDouble(double v) {
    needWriter("WriteDouble");
    writeBigImage(&v, 8);
}

void ByteBuffer::WriteString(std::string_view v) {
    needWriter("WriteString");
    if (v.size() > 0xffff)
        throw ByteBufferError("ByteBuffer.WriteString: " + std::to_string(v.size()) +
                              " bytes do not fit its 16-bit count (at most 65535)");
    writeLittle(v.size(), 2);
    m_Stream.append(v);
}

void ByteBuffer::WriteBytes(std::string_view v) {
    needWriter("WriteBytes");
    // The limit is the signed maximum because ReadBytes takes the count as int32_t and rejects
    // negative ones.
    if (v.size() > 0x7fffffff) throw ByteBufferError("ByteBuffer.WriteBytes: more bytes than a 32-bit count holds");
    writeLittle(v.size(), 4);
    m_Stream.append(v);
}

uint8_t ByteBuffer::ReadByte() { return static_cast<uint8_t>(readLittle(1, "ReadByte")); }
uint16_t ByteBuffer::ReadShort() { return static_cast<uint16_t>(readLittle(2, "ReadShort")); }
int32_t ByteBuffer::ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(readLittle(4, "ReadInt"))); }
int64_t ByteBuffer::ReadLong() { return static_cast<int64_t>(readLittle(8, "ReadLong")); }

float ByteBuffer::ReadFloat() {
    float v;
    readBigImage(&v, 4, "ReadFloat");
    return v;
}

double ByteBuffer::ReadDouble() {
    double v;
    readBigImage(&v, 8, "ReadDouble");
    return v;
}

std::string ByteBuffer::ReadString() {
    size_t n = readLittle(2, "ReadString");
    return readCounted(n);
}

std::string ByteBuffer::ReadBytes() {
    auto n = static_cast<int32_t>(static_cast<uint32_t>(readLittle(4, "ReadBytes")));
    // The count's four bytes are already consumed when this throws.
    if (n < 0) throw ByteBufferError("ByteBuffer.ReadBytes: negative byte count " + std::to_string(n));
    return readCounted(static_cast<size_t>(n));
}

std::string ByteBuffer::ToBytes() {
    needWriter("ToBytes");
    return m_Stream;
}

// Has nothing to push out, since writes go straight into m_Stream; it only checks the mode.
void ByteBuffer::Flush() { needWriter("Flush"); }

void ByteBuffer::Close() {
    m_Mode = Mode::Closed;
    m_Stream.clear();
    m_Stream.shrink_to_fit();
    // Remaining() subtracts this from the size, now 0, so an old position would wrap to a huge
    // count.
    m_Position = 0;
}

}  // namespace bv::fw
