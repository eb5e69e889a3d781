/*
 * Decompresses one raw DEFLATE stream per call, reusing the zlib state and never returning more
 * than m_MaxOutput bytes. The output grows until the stream ends, the cap is reached or zlib
 * reports a problem. On failure the output is emptied and the reason goes to error, if given.
 */
#include "framework/net/wire/Inflater.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace bv::fw::wire {

Inflater::Inflater(size_t maxOutput) : m_Stream(new z_stream{}), m_MaxOutput(maxOutput) {
    // Negative window bits again select bare DEFLATE, matching Deflater.
    if (inflateInit2(m_Stream, -15) != Z_OK) {
        delete m_Stream;
        throw std::runtime_error("inflateInit2 failed");
    }
}

Inflater::~Inflater() {
    inflateEnd(m_Stream);
    delete m_Stream;
}

bool Inflater::Inflate(const uint8_t* data, size_t size, std::string& out, std::string* error) {
    auto fail = [&](std::string why) {
        out.clear();
        if (error) *error = std::move(why);
        return false;
    };
    inflateReset(m_Stream);
    out.clear();
    m_Stream->next_in = const_cast<Bytef*>(data);
    m_Stream->avail_in = static_cast<uInt>(size);
    // Start from a guess and grow; the cap bounds the growth.
    size_t capacity = std::min(m_MaxOutput, std::max<size_t>(size * 4, 256));
    // For 100 input bytes and a cap of 1000, the capacity goes 400, 800, 1000, and then the probe
    // decides.
    for (;;) {
        size_t have = out.size();
        if (capacity <= have) {
            if (have >= m_MaxOutput) {
                // Exactly at the cap is fine when the stream ends here.
                unsigned char probe;
                m_Stream->next_out = &probe;
                m_Stream->avail_out = 1;
                int rc = inflate(m_Stream, Z_NO_FLUSH);
                // zlib may need one more call to notice the end. An untouched probe byte proves
                // that nothing exceeded the cap.
                if (rc == Z_STREAM_END && m_Stream->avail_out == 1) return true;
                return fail("payload inflates to more than " + std::to_string(m_MaxOutput) + " bytes");
            }
            capacity = std::min(m_MaxOutput, have * 2);
        }
        out.resize(capacity);
        m_Stream->next_out = reinterpret_cast<Bytef*>(out.data() + have);
        m_Stream->avail_out = static_cast<uInt>(capacity - have);
        int rc = inflate(m_Stream, Z_NO_FLUSH);
        // Trims to the bytes really written, so the next round appends directly after them.
        out.resize(capacity - m_Stream->avail_out);
        if (rc == Z_STREAM_END) return true;
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT)
            return fail(std::string("corrupt deflate data: ") + (m_Stream->msg ? m_Stream->msg : "bad stream"));
        if (rc == Z_MEM_ERROR) return fail("out of memory while inflating");
        // Room left in the output means the input ran out before the stream's end.
        if (m_Stream->avail_out != 0) return fail("deflate data ends before its stream does");
    }
}

}  // namespace bv::fw::wire
