/*
 * Streams entry data straight to the output and keeps only the entry records in memory until the
 * end. The constructor reserves a zeroed header, each Add appends at m_Offset and records where
 * the bytes went, and Finish appends the table built from those records, then goes back to fill in
 * the header. Data is written at the stream's current position, so nothing else may move it
 * between these calls.
 */
#include "engine/content/PackageWriter.h"

#include <zstd.h>

#include "engine/content/LittleEndian.h"
#include "engine/content/PackageChecksum.h"
#include "engine/io/MemoryStream.h"

namespace bv {

namespace pf = package_format;

// Truncates the stream, so whatever it held before is lost. The header depends on the finished
// table, so zeros hold its place until then.
PackageWriter::PackageWriter(Stream& out) : m_Out(out) {
    if (!out.CanWrite() || !out.CanSeek()) throw PackageError("PackageWriter: stream must be writable and seekable");
    out.SetPosition(0);
    out.SetLength(0);
    std::vector<uint8_t> blank(pf::kHeaderSize, 0);
    out.Write(blank.data(), 0, blank.size());
    m_Offset = pf::kHeaderSize;
}

void PackageWriter::Add(const std::string& name, const std::string& type, const std::string& bytes,
                        Compression compression, int zstdLevel) {
    Add(name, type, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, compression, zstdLevel);
}

void PackageWriter::Add(const std::string& name, const std::string& type, std::span<const uint8_t> bytes,
                        Compression compression, int zstdLevel) {
    if (m_Finished) throw PackageError("PackageWriter: already finished");
    if (name.empty() || name.size() > pf::kMaxNameLength) throw PackageError("PackageWriter: bad asset name '" + name + "'");
    if (type.empty() || type.size() > pf::kMaxTypeLength) throw PackageError("PackageWriter: bad type for '" + name + "'");
    if (m_Entries.size() >= pf::kMaxEntries) throw PackageError("PackageWriter: too many entries");
    if (!m_Names.insert(name).second) throw PackageError("PackageWriter: duplicate asset name '" + name + "'");

    PackageEntry e;
    e.name = name;
    e.type = type;
    e.offset = m_Offset;
    e.rawSize = bytes.size();
    // The checksum covers the raw bytes, so a reader can compare it only after decompressing.
    e.checksum = PackageChecksum(bytes);

    // Declared outside the branch because stored may point into it until the write below.
    std::vector<uint8_t> packed;
    std::span<const uint8_t> stored = bytes;
    if (compression == Compression::Zstd && !bytes.empty()) {
        packed.resize(ZSTD_compressBound(bytes.size()));
        size_t n = ZSTD_compress(packed.data(), packed.size(), bytes.data(), bytes.size(), zstdLevel);
        if (ZSTD_isError(n)) throw PackageError(std::string("PackageWriter: zstd: ") + ZSTD_getErrorName(n));
        // If 100 bytes compress to 100 or more, stored stays on the input and e.compression keeps
        // its default.
        if (n < bytes.size()) {
            stored = {packed.data(), n};
            e.compression = Compression::Zstd;
        }
    }
    e.storedSize = stored.size();
    m_Out.Write(stored.data(), 0, stored.size());
    m_Offset += stored.size();
    m_Entries.push_back(std::move(e));
}

void PackageWriter::Finish() {
    if (m_Finished) return;
    std::vector<uint8_t> toc;
    for (const auto& e : m_Entries) {
        le::PutString16(toc, e.name);
        le::PutString16(toc, e.type);
        le::Put<uint64_t>(toc, e.offset);
        le::Put<uint64_t>(toc, e.storedSize);
        le::Put<uint64_t>(toc, e.rawSize);
        le::Put<uint8_t>(toc, static_cast<uint8_t>(e.compression));
        le::Put<uint64_t>(toc, e.checksum);
    }
    m_Out.Write(toc.data(), 0, toc.size());

    std::vector<uint8_t> header(pf::kMagic, pf::kMagic + 4);
    le::Put<uint16_t>(header, pf::kVersion);
    le::Put<uint16_t>(header, 0);
    le::Put<uint32_t>(header, static_cast<uint32_t>(m_Entries.size()));
    le::Put<uint32_t>(header, 0);
    le::Put<uint64_t>(header, PackageChecksum(toc));
    // m_Offset was not advanced when the table was written, so it still marks the table's first
    // byte.
    le::Put<uint64_t>(header, m_Offset);
    le::Put<uint64_t>(header, toc.size());
    // Written last, so a package abandoned before this point has a zeroed header with no entry
    // count or table position.
    m_Out.SetPosition(0);
    m_Out.Write(header.data(), 0, header.size());
    m_Out.Flush();
    m_Finished = true;
}

std::vector<uint8_t> BuildPackage(const std::vector<PackageSource>& entries) {
    MemoryStream out;
    PackageWriter writer(out);
    for (const auto& e : entries) writer.Add(e.name, e.type, e.bytes, e.compression);
    writer.Finish();
    return out.ToArray();
}

}  // namespace bv
