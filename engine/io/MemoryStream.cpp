/*
 * Serves stream calls from memory, either an owned vector or a borrowed span. Reading goes through
 * bytes(), which picks the storage in use, while writing and resizing touch the vector alone; that
 * works because View turns writability off. The position may lie beyond the end, so Read and Write
 * each handle that case.
 */
#include "engine/io/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace bv {

namespace {
// Keeps positions and lengths representable as size_t on every target.
constexpr int64_t kMaxMemoryLength = std::numeric_limits<int32_t>::max() * int64_t{4};
}  // namespace

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, bool writable)
    : m_Buffer(std::move(bytes)), m_Writable(writable) {}

MemoryStream MemoryStream::View(std::span<const uint8_t> bytes) {
    MemoryStream s;
    s.m_View = bytes;
    s.m_IsView = true;
    // Required for a view: it makes checkWritable throw before Write or SetLength can reach the
    // unused vector.
    s.m_Writable = false;
    return s;
}

// The span is copied, so a moved view still depends on the same outside bytes staying alive.
MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : m_Buffer(std::move(other.m_Buffer)),
      m_View(other.m_View),
      m_IsView(other.m_IsView),
      m_Writable(other.m_Writable),
      m_Position(other.m_Position) {}

std::span<const uint8_t> MemoryStream::bytes() const {
    if (m_IsView) return m_View;
    return {m_Buffer.data(), m_Buffer.size()};
}

std::vector<uint8_t> MemoryStream::ToArray() const {
    auto b = bytes();
    return {b.begin(), b.end()};
}

int64_t MemoryStream::Length() const {
    checkOpen();
    return static_cast<int64_t>(bytes().size());
}

int64_t MemoryStream::Position() const {
    checkOpen();
    return m_Position;
}

void MemoryStream::SetPosition(int64_t position) {
    checkOpen();
    if (position < 0) throw IoError("MemoryStream: negative position");
    if (position > kMaxMemoryLength) throw IoError("MemoryStream: position too large");
    m_Position = position;
}

void MemoryStream::SetLength(int64_t length) {
    checkWritable();
    if (length < 0) throw IoError("MemoryStream: negative length");
    if (length > kMaxMemoryLength) throw IoError("MemoryStream: length too large");
    // Growth is filled with zeros; shrinking drops the tail, and the position is then pulled back
    // to the new end.
    m_Buffer.resize(static_cast<size_t>(length));
    m_Position = std::min(m_Position, length);
}

size_t MemoryStream::Read(uint8_t* buffer, size_t offset, size_t count) {
    checkReadable();
    auto b = bytes();
    // Also keeps the subtraction below from wrapping when the position is past the end.
    if (m_Position >= static_cast<int64_t>(b.size()) || count == 0) return 0;
    size_t n = std::min(count, b.size() - static_cast<size_t>(m_Position));
    std::memcpy(buffer + offset, b.data() + m_Position, n);
    m_Position += static_cast<int64_t>(n);
    return n;
}

void MemoryStream::Write(const uint8_t* buffer, size_t offset, size_t count) {
    checkWritable();
    // An empty write past the end does not extend the stream.
    if (count == 0) return;
    if (m_Position + static_cast<int64_t>(count) > kMaxMemoryLength) {
        throw IoError("MemoryStream: length too large");
    }
    size_t end = static_cast<size_t>(m_Position) + count;
    // Grows only when needed, so overwriting in the middle keeps the tail. Writing 2 bytes at
    // position 6 of a 4-byte buffer gives 8 bytes, with bytes 4 and 5 zero.
    if (end > m_Buffer.size()) m_Buffer.resize(end);
    std::memcpy(m_Buffer.data() + m_Position, buffer + offset, count);
    m_Position = static_cast<int64_t>(end);
}

void MemoryStream::Close() {
    m_Buffer.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    m_Buffer.shrink_to_fit();
    m_View = {};
    Stream::Close();
}

}  // namespace bv
