#pragma once
// Reassembles frames from the byte stream of one connection: bytes arrive in any split, complete
// frames leave in order, the unread tail waits for the next read. A length below 3 is a protocol
// error that the connection does not survive.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/wire/FrameFormat.h"

namespace bv::fw::wire {

struct Frame {
    bool compressed = false;
    uint16_t rpc = 0;
    std::string_view payload;  // valid during the callback only
};

class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FrameAssembler {
public:
    // Hands every complete frame to onFrame(const Frame&); throws FrameError for a length below 3
    // (frames before it were delivered, the buffer is emptied). onFrame may throw; the frames after
    // the one it threw on are dropped with the buffer.
    template <class F>
    void Append(const uint8_t* data, size_t size, F&& onFrame) {
        if (m_Buffer.empty()) {
            // Most reads end on a frame boundary: parse them in place, keep only the tail.
            size_t used = parse(data, size, onFrame);
            m_Buffer.assign(data + used, data + size);
            return;
        }
        m_Buffer.insert(m_Buffer.end(), data, data + size);
        size_t used = parse(m_Buffer.data(), m_Buffer.size(), onFrame);
        m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<std::ptrdiff_t>(used));
    }

    void Clear() {
        m_Buffer.clear();
        m_Buffer.shrink_to_fit();
    }
    size_t buffered() const { return m_Buffer.size(); }

private:
    template <class F>
    size_t parse(const uint8_t* data, size_t size, F& onFrame) {
        size_t pos = 0;
        // Three bytes are enough to read a length; a frame needs the length field and L more.
        while (size - pos >= kMinFrameLength) {
            size_t length = (size_t(data[pos]) << 8) | data[pos + 1];
            if (length < kMinFrameLength) {
                m_Buffer.clear();
                throw FrameError("frame length " + std::to_string(length) + " is below 3");
            }
            if (size - pos - kLengthBytes < length) break;
            const uint8_t* f = data + pos + kLengthBytes;
            Frame frame;
            frame.compressed = f[0] != 0;
            frame.rpc = static_cast<uint16_t>((f[1] << 8) | f[2]);
            frame.payload = std::string_view(reinterpret_cast<const char*>(f + 3), length - 3);
            pos += kLengthBytes + length;
            try {
                onFrame(static_cast<const Frame&>(frame));
            } catch (...) {
                m_Buffer.clear();
                throw;
            }
        }
        return pos;
    }

    std::vector<uint8_t> m_Buffer;
};

}  // namespace bv::fw::wire
