#pragma once
// CRC-32 (zlib) of the package TOC and of each entry's raw bytes.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace bv {

inline uint32_t PackageCrc32(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, size_t{1} << 30));
        crc = crc32(crc, bytes.data() + done, n);
        done += n;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace bv
