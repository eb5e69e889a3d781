#pragma once
// Reads a content package through a seekable stream (file, memory or the deciphering stream).
// The header and TOC are read and checked once on Open; each entry read afterwards reads only
// that entry's bytes. Everything the package claims is checked against the stream's length and
// the limits before anything is allocated, so a damaged package is a PackageError, not a crash.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/PackageFormat.h"
#include "engine/io/Stream.h"

namespace bv {

class PackageReader {
public:
    // Throws PackageError (with the reason) for anything wrong in the header or TOC.
    static std::unique_ptr<PackageReader> Open(std::shared_ptr<Stream> stream, PackageLimits limits = {});

    const std::vector<PackageEntry>& entries() const { return m_Entries; }
    const PackageEntry* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // The raw (decompressed, checksum-verified) bytes of one entry. Throws PackageError.
    std::vector<uint8_t> ReadEntry(const PackageEntry& entry);
    std::vector<uint8_t> ReadEntry(std::string_view name);

    Stream& stream() { return *m_Stream; }

private:
    PackageReader(std::shared_ptr<Stream> stream, PackageLimits limits);
    void readHeaderAndToc();

    std::shared_ptr<Stream> m_Stream;
    PackageLimits m_Limits;
    int64_t m_StreamLength = 0;
    std::vector<PackageEntry> m_Entries;
    std::unordered_map<std::string_view, size_t> m_Index;
};

}  // namespace bv
