/*
 * Converts between 32 hexadecimal digits and 16 bytes, with the first digit pair in bytes[0].
 */
#include "framework/resources/Hash128.h"

namespace bv::fw {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Hash128 Hash128::Parse(std::string_view hex) {
    Hash128 h;
    if (hex.size() != 32) return h;
    for (size_t i = 0; i < 16; ++i) {
        int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        // HexDigit gives -1 for a bad character. A fresh zero hash is returned, so bytes already
        // parsed do not leak out.
        if (hi < 0 || lo < 0) return Hash128{};
        // For "3f", hi is 3 and lo is 15, which gives 63.
        h.bytes[i] = uint8_t(hi << 4 | lo);
    }
    return h;
}

bool Hash128::isValid() const {
    for (uint8_t b : bytes)
        if (b) return true;
    return false;
}

std::string Hash128::ToString() const {
    static const char* digits = "0123456789abcdef";
    std::string out(32, '0');
    for (size_t i = 0; i < 16; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace bv::fw
