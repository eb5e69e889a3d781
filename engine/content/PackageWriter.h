#pragma once
// Writes a content package into a seekable, writable stream: entries as they are added, then the
// table of contents, then the header is filled in. Used by the content tool and by tests.
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/content/PackageFormat.h"
#include "engine/io/Stream.h"

namespace bv {

class PackageWriter {
public:
    // The stream must be writable and seekable; writing starts at its current position 0.
    explicit PackageWriter(Stream& out);
    ~PackageWriter() = default;

    // Adds one entry. With Zstd the bytes are stored raw when compressing does not make them
    // smaller. Throws PackageError for a duplicate or invalid name or type.
    void Add(const std::string& name, const std::string& type, std::span<const uint8_t> bytes,
             Compression compression = Compression::None, int zstdLevel = 3);
    void Add(const std::string& name, const std::string& type, const std::string& bytes,
             Compression compression = Compression::None, int zstdLevel = 3);

    // Writes the TOC and the header and flushes. Nothing may be added afterwards.
    void Finish();

    const std::vector<PackageEntry>& entries() const { return m_Entries; }

private:
    Stream& m_Out;
    std::vector<PackageEntry> m_Entries;
    std::unordered_set<std::string> m_Names;
    uint64_t m_Offset = 0;
    bool m_Finished = false;
};

// Builds a whole package in memory (tests, the manifest package).
struct PackageSource {
    std::string name;
    std::string type;
    std::string bytes;
    Compression compression = Compression::None;
};
std::vector<uint8_t> BuildPackage(const std::vector<PackageSource>& entries);

}  // namespace bv
