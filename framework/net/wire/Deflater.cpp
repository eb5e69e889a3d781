/*
 * Compresses each message into a raw DEFLATE stream of its own, appended to the caller's string,
 * while reusing one zlib state. Calls on one instance must not overlap, as they share that state.
 */
#include "framework/net/wire/Deflater.h"

#include <zlib.h>

#include <stdexcept>

namespace bv::fw::wire {

// The braces zero the struct; null allocator fields make zlib use its defaults.
Deflater::Deflater(int level) : m_Stream(new z_stream{}) {
    // Negative window bits: no zlib header or trailer, the peer expects bare DEFLATE.
    if (deflateInit2(m_Stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete m_Stream;
        throw std::runtime_error("deflateInit2 failed");
    }
}

Deflater::~Deflater() {
    deflateEnd(m_Stream);
    delete m_Stream;
}

void Deflater::Deflate(const uint8_t* data, size_t size, std::string& out) {
    deflateReset(m_Stream);
    size_t start = out.size();
    // With this much room a single Z_FINISH call can complete the stream; the surplus is trimmed
    // afterwards.
    size_t bound = deflateBound(m_Stream, static_cast<uLong>(size));
    out.resize(start + bound);
    m_Stream->next_in = const_cast<Bytef*>(data);
    m_Stream->avail_in = static_cast<uInt>(size);
    m_Stream->next_out = reinterpret_cast<Bytef*>(out.data() + start);
    m_Stream->avail_out = static_cast<uInt>(bound);
    int rc = deflate(m_Stream, Z_FINISH);
    if (rc != Z_STREAM_END) {
        out.resize(start);
        throw std::runtime_error("deflate did not finish within its bound");
    }
    out.resize(start + m_Stream->total_out);
}

}  // namespace bv::fw::wire
