/*
 * Builds the shared stream operations from the virtual primitives that concrete streams supply.
 * Seek turns an origin and offset into an absolute position for SetPosition, and the bulk helpers
 * loop over Read until it returns 0, which they take as the end. The check functions are the
 * common guards that turn a closed stream or a missing capability into an IoError.
 */
#include "engine/io/Stream.h"

#include <limits>

namespace bv {

int64_t Stream::ResolveSeek(int64_t offset, SeekOrigin origin, int64_t position, int64_t length) {
    int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = position; break;
        case SeekOrigin::End: base = length; break;
    }
    // Tests by subtraction so the check itself cannot overflow. A negative offset needs no such
    // test because the base is not negative: from the end of 100 bytes, -10 gives 90 and -101 is
    // refused below.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
        throw IoError("Seek: position overflows");
    }
    int64_t target = base + offset;
    if (target < 0) throw IoError("Seek: position before the beginning of the stream");
    return target;
}

int64_t Stream::Seek(int64_t offset, SeekOrigin origin) {
    checkSeekable();
    // Length() is asked for only when seeking from the end; the other origins ignore that
    // argument.
    int64_t target = ResolveSeek(offset, origin, Position(), origin == SeekOrigin::End ? Length() : 0);
    SetPosition(target);
    return target;
}

void Stream::ReadExactly(uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t n = Read(buffer, done, count - done);
        // A short read just continues the loop. Bytes read before the throw stay consumed and
        // remain in the buffer.
        if (n == 0) {
            throw IoError("unexpected end of stream: wanted " + std::to_string(count) + " bytes, got " +
                          std::to_string(done));
        }
        done += n;
    }
}

std::vector<uint8_t> Stream::ReadToEnd() {
    checkReadable();
    std::vector<uint8_t> out;
    if (CanSeek()) {
        int64_t rest = Length() - Position();
        // Only a size hint. The test matters because a position past the end makes rest negative,
        // and the cast would then ask for a huge allocation.
        if (rest > 0) out.reserve(static_cast<size_t>(rest));
    }
    uint8_t chunk[64 * 1024];
    for (;;) {
        size_t n = Read(chunk, 0, sizeof chunk);
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

void Stream::CopyTo(Stream& dest, size_t chunkSize) {
    checkReadable();
    // Checked before the first read, so an unwritable destination does not cost the source any
    // data.
    dest.checkWritable();
    std::vector<uint8_t> chunk(chunkSize == 0 ? 64 * 1024 : chunkSize);
    for (;;) {
        size_t n = Read(chunk.data(), 0, chunk.size());
        if (n == 0) break;
        dest.Write(chunk.data(), 0, n);
    }
}

void Stream::checkOpen() const {
    if (m_Closed) throw IoError("stream is closed");
}

void Stream::checkReadable() const {
    // Comes first so a closed stream is reported as closed rather than as unreadable.
    checkOpen();
    if (!CanRead()) throw IoError("stream does not support reading");
}

void Stream::checkWritable() const {
    checkOpen();
    if (!CanWrite()) throw IoError("stream does not support writing");
}

void Stream::checkSeekable() const {
    checkOpen();
    if (!CanSeek()) throw IoError("stream does not support seeking");
}

}  // namespace bv
