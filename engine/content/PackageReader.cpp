/*
 * Opens a content package from a seekable stream and returns the raw bytes of its entries. Open
 * reads the header, then the table of contents, and checks both before a reader is handed out;
 * ReadEntry relies on those checks and fetches, decompresses and verifies one entry at a time.
 * Reads move the position of the one shared stream, so calls on a reader must not overlap.
 * Failures found here, and stream errors, reach the caller as PackageError.
 */
#include "engine/content/PackageReader.h"

#include <zstd.h>

#include <cstring>

#include "engine/content/LittleEndian.h"
#include "engine/content/PackageChecksum.h"

namespace bv {

namespace pf = package_format;

namespace {

[[noreturn]] void Fail(const std::string& why) {
    throw PackageError("package: " + why);
}

}  // namespace

PackageReader::PackageReader(std::shared_ptr<Stream> stream, PackageLimits limits)
    : m_Stream(std::move(stream)), m_Limits(limits) {}

// An IoError from the stream is rethrown as PackageError, so callers handle one exception type. A
// reader whose table of contents fails a check is destroyed and never returned.
std::unique_ptr<PackageReader> PackageReader::Open(std::shared_ptr<Stream> stream, PackageLimits limits) {
    if (!stream) Fail("no stream");
    if (!stream->CanRead() || !stream->CanSeek()) Fail("the stream must be readable and seekable");
    std::unique_ptr<PackageReader> reader(new PackageReader(std::move(stream), limits));
    try {
        reader->readHeaderAndToc();
    } catch (const IoError& e) {
        Fail(std::string("read error: ") + e.what());
    }
    return reader;
}

void PackageReader::readHeaderAndToc() {
    m_StreamLength = m_Stream->Length();
    // The header size is cast to signed because the length is signed; an unsigned comparison would
    // turn a negative length into a huge one.
    if (m_StreamLength < static_cast<int64_t>(pf::kHeaderSize)) {
        Fail("truncated header (" + std::to_string(m_StreamLength) + " bytes)");
    }
    uint8_t header[pf::kHeaderSize];
    m_Stream->SetPosition(0);
    m_Stream->ReadExactly(header, sizeof header);
    if (std::memcmp(header, pf::kMagic, 4) != 0) Fail("not a content package (bad magic)");
    // After the magic, 2 + 2 + 4 + 4 + 8 + 8 + 8 = 36 bytes remain. Fields must be taken in this
    // order, and unused ones still have to be read to move the cursor on.
    le::Cursor h(header + 4, sizeof header - 4);
    auto version = h.get<uint16_t>();
    h.get<uint16_t>();  // flags, none defined yet
    auto count = h.get<uint32_t>();
    h.get<uint32_t>();  // reserved
    auto tocChecksum = h.get<uint64_t>();
    auto tocOffset = h.get<uint64_t>();
    auto tocSize = h.get<uint64_t>();
    if (version != pf::kVersion) Fail("unsupported version " + std::to_string(version));
    if (count > pf::kMaxEntries) Fail("too many entries (" + std::to_string(count) + ")");

    const auto length = static_cast<uint64_t>(m_StreamLength);
    // Written with a subtraction because tocOffset + tocSize could wrap around. With a length of
    // 1000 and an offset of 900, a size up to 100 passes; the test before it keeps the subtraction
    // from going below zero.
    if (tocOffset < pf::kHeaderSize || tocOffset > length || tocSize > length - tocOffset) {
        Fail("table of contents lies outside the package (truncated?)");
    }
    if (tocSize > m_Limits.maxTocSize) Fail("table of contents too large");
    // An entry takes at least 37 bytes plus its strings, so 10 entries need 370 or more. This ties
    // the reserve below to bytes that are really there, whatever count the header claims.
    if (uint64_t(count) * pf::kEntryFixedSize > tocSize) Fail("table of contents too small for its entry count");

    std::vector<uint8_t> toc(static_cast<size_t>(tocSize));
    m_Stream->SetPosition(static_cast<int64_t>(tocOffset));
    m_Stream->ReadExactly(toc.data(), toc.size());
    // NOTE: the fuzz build skips checksums so mutated inputs reach the parsing below.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (PackageChecksum(toc) != tocChecksum) Fail("table of contents is damaged (checksum mismatch)");
#else
    (void)tocChecksum;
#endif

    le::Cursor c(toc.data(), toc.size());
    m_Entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        PackageEntry e;
        auto nameLength = c.get<uint16_t>();
        if (nameLength == 0 || nameLength > pf::kMaxNameLength || !c.getString(nameLength, e.name)) {
            Fail("bad name of entry " + std::to_string(i));
        }
        auto typeLength = c.get<uint16_t>();
        if (typeLength == 0 || typeLength > pf::kMaxTypeLength || !c.getString(typeLength, e.type)) {
            Fail("bad type of entry '" + e.name + "'");
        }
        e.offset = c.get<uint64_t>();
        e.storedSize = c.get<uint64_t>();
        e.rawSize = c.get<uint64_t>();
        auto compression = c.get<uint8_t>();
        e.checksum = c.get<uint64_t>();
        // Asked once after the fixed fields rather than after each get, and before any of those
        // values is used.
        if (!c.ok()) Fail("table of contents ends inside entry " + std::to_string(i));
        // Tested as a plain number before the cast, so that e.compression only ever holds a
        // declared enumerator.
        if (compression > static_cast<uint8_t>(Compression::Zstd)) {
            Fail("unknown compression " + std::to_string(compression) + " of '" + e.name + "'");
        }
        e.compression = static_cast<Compression>(compression);
        // Entries live between the header and the TOC.
        if (e.offset < pf::kHeaderSize || e.offset > tocOffset || e.storedSize > tocOffset - e.offset) {
            Fail("entry '" + e.name + "' lies outside the package data");
        }
        if (e.rawSize > m_Limits.maxRawSize) Fail("entry '" + e.name + "' is too large");
        // Uncompressed bytes are returned as stored, so the two sizes must agree.
        if (e.compression == Compression::None && e.rawSize != e.storedSize) {
            Fail("entry '" + e.name + "' has inconsistent sizes");
        }
        m_Entries.push_back(std::move(e));
    }
    if (c.remaining() != 0) Fail("table of contents has trailing bytes");
    // Built once m_Entries is complete. The index holds positions in that vector, so reordering or
    // removing entries later would break find.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (!m_Index.emplace(m_Entries[i].name, i).second) Fail("duplicate entry '" + m_Entries[i].name + "'");
    }
}

// Returns null for an unknown name; otherwise the pointer leads into m_Entries and is valid only
// as long as the reader.
const PackageEntry* PackageReader::find(std::string_view name) const {
    auto it = m_Index.find(name);
    return it == m_Index.end() ? nullptr : &m_Entries[it->second];
}

std::vector<uint8_t> PackageReader::ReadEntry(std::string_view name) {
    const PackageEntry* e = find(name);
    if (!e) Fail("no entry named '" + std::string(name) + "'");
    return ReadEntry(*e);
}

// The entry must come from this reader, since its offset and sizes are not checked again.
std::vector<uint8_t> PackageReader::ReadEntry(const PackageEntry& e) {
    // Sizes were checked against the stream and the limits when the TOC was read.
    std::vector<uint8_t> stored(static_cast<size_t>(e.storedSize));
    try {
        m_Stream->SetPosition(static_cast<int64_t>(e.offset));
        m_Stream->ReadExactly(stored.data(), stored.size());
    } catch (const IoError& err) {
        Fail("cannot read entry '" + e.name + "': " + err.what());
    }
    std::vector<uint8_t> raw;
    if (e.compression == Compression::Zstd) {
        // The size stated in the frame must equal rawSize before the output is allocated. A frame
        // that states no size gives ZSTD_CONTENTSIZE_UNKNOWN, the largest 64-bit value, which no
        // rawSize within the default limit can match.
        unsigned long long frameSize = ZSTD_getFrameContentSize(stored.data(), stored.size());
        if (frameSize == ZSTD_CONTENTSIZE_ERROR || frameSize != e.rawSize) {
            Fail("entry '" + e.name + "' is damaged (bad compressed frame)");
        }
        raw.resize(static_cast<size_t>(e.rawSize));
        size_t n = ZSTD_decompress(raw.data(), raw.size(), stored.data(), stored.size());
        if (ZSTD_isError(n) || n != raw.size()) {
            Fail("entry '" + e.name + "' is damaged (" +
                 (ZSTD_isError(n) ? std::string(ZSTD_getErrorName(n)) : std::string("short output")) + ")");
        }
    } else {
        raw = std::move(stored);
    }
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The checksum covers the raw bytes, so this one test serves both stored and decompressed
    // entries.
    if (PackageChecksum(raw) != e.checksum) Fail("entry '" + e.name + "' is damaged (checksum mismatch)");
#endif
    return raw;
}

}  // namespace bv
