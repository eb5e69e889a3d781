/*
 * Exposes a fixed window of a shared parent stream as a read-only stream whose positions start at
 * 0. It keeps its own position and maps it to the parent's at each read, so several windows can
 * take turns on one parent, though not from several threads at once.
 */
#include "engine/io/SubStream.h"

#include <algorithm>

namespace bv {

SubStream::SubStream(std::shared_ptr<Stream> parent, int64_t start, int64_t length)
    : m_Parent(std::move(parent)), m_Start(start), m_Length(length) {
    if (!m_Parent) throw IoError("SubStream: no parent stream");
    if (!m_Parent->CanRead() || !m_Parent->CanSeek()) {
        throw IoError("SubStream: the parent stream must be readable and seekable");
    }
    // Written as a subtraction so start + length cannot overflow. For a parent of 100 bytes, start
    // 90 with length 20 fails because 90 > 80.
    if (start < 0 || length < 0 || start > m_Parent->Length() - length) {
        throw IoError("SubStream: window [" + std::to_string(start) + ", +" + std::to_string(length) +
                      ") lies outside the parent of length " + std::to_string(m_Parent->Length()));
    }
}

int64_t SubStream::Length() const {
    checkOpen();
    return m_Length;
}

int64_t SubStream::Position() const {
    checkOpen();
    return m_Position;
}

void SubStream::SetPosition(int64_t position) {
    checkOpen();
    if (position < 0) throw IoError("SubStream: negative position");
    m_Position = position;
}

void SubStream::SetLength(int64_t) {
    throw IoError("SubStream: read-only");
}

size_t SubStream::Read(uint8_t* buffer, size_t offset, size_t count) {
    checkReadable();
    if (m_Position >= m_Length || count == 0) return 0;
    // Cuts the request at the window's end, so bytes of the parent beyond it are not returned.
    size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), m_Length - m_Position));
    // Needed on every read, since other users of the parent may have moved its position.
    m_Parent->SetPosition(m_Start + m_Position);
    size_t got = m_Parent->Read(buffer, offset, n);
    m_Position += static_cast<int64_t>(got);
    return got;
}

void SubStream::Write(const uint8_t*, size_t, size_t) {
    throw IoError("SubStream: read-only");
}

void SubStream::Close() {
    // Gives up only this stream's share; the parent stays open while others hold it.
    m_Parent.reset();
    Stream::Close();
}

}  // namespace bv
