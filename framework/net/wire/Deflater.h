#pragma once
// One raw DEFLATE (RFC 1951) compressor kept for the life of a connection: each message is a
// complete stream, and resetting the stream costs a fraction of setting up a new one.
#include <cstddef>
#include <cstdint>
#include <string>

struct z_stream_s;

namespace bv::fw::wire {

class Deflater {
public:
    explicit Deflater(int level = -1);  // -1: zlib's default level
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Appends the compressed stream of data[0..size) to out.
    void Deflate(const uint8_t* data, size_t size, std::string& out);
    void Deflate(std::string_view data, std::string& out) {
        Deflate(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out);
    }

private:
    z_stream_s* m_Stream = nullptr;
};

}  // namespace bv::fw::wire
