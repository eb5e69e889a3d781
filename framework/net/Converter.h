#pragma once
// The 16-bit byte-order helpers of the socket framing.
#include <bit>
#include <cstdint>

namespace bv::fw {

struct Converter {
    // Turns a value read little-endian from big-endian bytes into its real value, and back.
    static uint16_t GetBigEndian(uint16_t value) {
        if constexpr (std::endian::native == std::endian::little) return swapByteOrder(value);
        return value;
    }
    static uint16_t swapByteOrder(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
};

}  // namespace bv::fw
