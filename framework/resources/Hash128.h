#pragma once
// A 128-bit content hash as the asset file index writes it: 32 hexadecimal digits. Used as the
// package cache version, so a text that does not parse reads as the zero hash, not an error.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bv::fw {

struct Hash128 {
    std::array<uint8_t, 16> bytes{};

    // Exactly 32 hexadecimal digits of either case; anything else gives the zero hash.
    static Hash128 Parse(std::string_view hex);
    bool isValid() const;  // not the zero hash
    std::string ToString() const;  // 32 lower-case digits
    bool operator==(const Hash128&) const = default;
};

}  // namespace bv::fw
