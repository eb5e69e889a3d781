#pragma once
// XXH3-64 of the package TOC and of each entry's raw bytes: catches damage at a few percent of
// the cost of reading (CRC-32 cost as much as the reads themselves).
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdint>
#include <span>

namespace bv {

inline uint64_t PackageChecksum(std::span<const uint8_t> bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace bv
