#pragma once
// Shared definitions of the content package container (docs/package-format.md): header layout,
// table-of-contents entries and the limits every reader enforces.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace bv {

// Thrown for any package that cannot be read: bad magic, unknown version, a TOC or entry that
// points outside the stream, a checksum mismatch, a failed decompression.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Compression : uint8_t { None = 0, Zstd = 1 };

struct PackageEntry {
    std::string name;  // asset name inside the package ("hit.png")
    std::string type;  // asset type name, the loader registry's key ("Texture2D")
    uint64_t offset = 0;      // absolute position of the stored bytes
    uint64_t storedSize = 0;  // bytes in the package
    uint64_t rawSize = 0;     // bytes after decompression
    Compression compression = Compression::None;
    uint64_t checksum = 0;  // XXH3-64 of the raw bytes
};

namespace package_format {

inline constexpr char kMagic[4] = {'B', 'V', 'P', 'K'};
inline constexpr uint16_t kVersion = 1;
// magic, version u16, flags u16, entry count u32, reserved u32, TOC checksum u64, TOC offset u64,
// TOC size u64
inline constexpr size_t kHeaderSize = 4 + 2 + 2 + 4 + 4 + 8 + 8 + 8;

inline constexpr uint32_t kMaxEntries = 1'000'000;
inline constexpr size_t kMaxNameLength = 1024;
inline constexpr size_t kMaxTypeLength = 128;
// Fixed bytes of one TOC entry besides its two strings.
inline constexpr size_t kEntryFixedSize = 2 + 2 + 8 + 8 + 8 + 1 + 8;

}  // namespace package_format

// Caps a reader applies beyond the stream's own length, so a hostile TOC cannot make it
// allocate more than this.
struct PackageLimits {
    uint64_t maxTocSize = 256ull << 20;
    uint64_t maxRawSize = 1ull << 30;
};

}  // namespace bv
