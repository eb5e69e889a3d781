#pragma once
// One raw DEFLATE decompressor kept for the life of a connection, with a cap on what one message
// may inflate to: a 64 KiB frame could otherwise grow to tens of megabytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct z_stream_s;

namespace bv::fw::wire {

class Inflater {
public:
    // Payloads inflating to more than this are refused.
    static constexpr size_t kDefaultMaxOutput = size_t(4) << 20;

    explicit Inflater(size_t maxOutput = kDefaultMaxOutput);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Replaces out with the inflated stream. False with the reason for a corrupt or incomplete
    // stream, or one that inflates past the cap; out is then empty. Bytes after the end of the
    // stream are ignored.
    bool Inflate(const uint8_t* data, size_t size, std::string& out, std::string* error = nullptr);
    bool Inflate(std::string_view data, std::string& out, std::string* error = nullptr) {
        return Inflate(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, error);
    }

    size_t maxOutput() const { return m_MaxOutput; }
    void setMaxOutput(size_t maxOutput) { m_MaxOutput = maxOutput; }

private:
    z_stream_s* m_Stream = nullptr;
    size_t m_MaxOutput;
};

}  // namespace bv::fw::wire
