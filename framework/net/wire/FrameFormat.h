#pragma once
// The frame on the game connection, both directions:
//   u16 BE length L (bytes after this field) | u8 compressed flag | u16 BE rpc | L - 3 payload bytes
#include <cstddef>
#include <cstdint>
#include <string>

namespace bv::fw::wire {

constexpr size_t kLengthBytes = 2;
constexpr size_t kHeaderBytes = 5;        // length, flag, rpc
constexpr size_t kMinFrameLength = 3;     // flag + rpc
constexpr size_t kMaxPayload = 65532;     // L is 16 bits and counts flag and rpc

// Writes the five header bytes for a payload of payloadSize bytes at out[0..4].
inline void WriteHeader(uint8_t* out, size_t payloadSize, bool compressed, uint16_t rpc) {
    size_t length = payloadSize + kMinFrameLength;
    out[0] = static_cast<uint8_t>(length >> 8);
    out[1] = static_cast<uint8_t>(length);
    out[2] = compressed ? 1 : 0;
    out[3] = static_cast<uint8_t>(rpc >> 8);
    out[4] = static_cast<uint8_t>(rpc);
}

// A whole frame around an already prepared payload (compressed or not); payload <= kMaxPayload.
inline std::string MakeFrame(uint16_t rpc, bool compressed, const std::string& payload) {
    std::string frame(kHeaderBytes, '\0');
    WriteHeader(reinterpret_cast<uint8_t*>(frame.data()), payload.size(), compressed, rpc);
    frame += payload;
    return frame;
}

}  // namespace bv::fw::wire
