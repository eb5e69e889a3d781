#pragma once
// Builds and reads message bodies for scripts. A buffer is a writer (made empty) or a reader (made
// over received bytes); using it the other way, or after Close, is an error. Integers are
// little-endian, floats and doubles big-endian, as the server's encoding has them.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bv::fw {

class ByteBufferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteBuffer {
public:
    // A writer over an empty stream.
    ByteBuffer();
    // A reader over data, or a writer when there is none.
    explicit ByteBuffer(std::optional<std::string> data);

    void WriteByte(uint8_t v);
    void WriteShort(uint16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A 16-bit byte count, then the UTF-8 bytes; longer than 65535 bytes is an error (the count
    // would wrap and the reader would lose its place).
    void WriteString(std::string_view v);
    // A signed 32-bit byte count, then the bytes. WriteBuffer writes the same encoding.
    void WriteBytes(std::string_view v);
    void WriteBuffer(std::string_view v) { WriteBytes(v); }

    // Fixed-size reads past the end are errors; counted reads return what remains.
    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    std::string ReadBytes();
    std::string ReadBuffer() { return ReadBytes(); }

    // A copy of everything written (writers only).
    std::string ToBytes();
    void Flush();
    // Forgets the stream; every later use is an error.
    void Close();

    bool IsWriter() const { return m_Mode == Mode::Writer; }
    bool IsReader() const { return m_Mode == Mode::Reader; }
    bool IsClosed() const { return m_Mode == Mode::Closed; }
    // Bytes not yet read (readers) or written so far (writers).
    size_t Remaining() const { return m_Stream.size() - m_Position; }
    size_t Length() const { return m_Stream.size(); }

private:
    enum class Mode { Writer, Reader, Closed };

    void needWriter(const char* op) const;
    void needReader(const char* op) const;
    // Little-endian integer of n bytes; an error when fewer remain.
    uint64_t readLittle(size_t n, const char* op);
    void writeLittle(uint64_t v, size_t n);
    void writeBigImage(const void* v, size_t n);
    void readBigImage(void* v, size_t n, const char* op);
    std::string readCounted(size_t n);

    std::string m_Stream;
    size_t m_Position = 0;
    Mode m_Mode = Mode::Writer;
};

}  // namespace bv::fw
