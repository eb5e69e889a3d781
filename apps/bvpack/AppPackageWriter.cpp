/*
 * Collects entries in a new zip through libzip and writes them out in one step at close. Both add
 * methods build a libzip source, hand it to the archive and let added set the compression and time
 * of the new entry. A writer destroyed without close discards its entries.
 */
#include "apps/bvpack/AppPackageWriter.h"

#include <zip.h>

#include "apps/bvpack/ToolError.h"

namespace bv::pack {

namespace {
// 2020-01-01 00:00:00 UTC: a fixed entry time keeps builds of equal content byte-identical.
constexpr time_t kEntryTime = 1577836800;
}

AppPackageWriter::AppPackageWriter(const std::filesystem::path& path) : m_Path(path) {
    int error = 0;
    // ZIP_EXCL makes an existing file an error rather than an archive to extend.
    m_Zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!m_Zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw ToolError(path.string() + ": cannot create the app package: " + why);
    }
}

AppPackageWriter::~AppPackageWriter() {
    if (m_Zip) zip_discard(m_Zip);
}

void AppPackageWriter::added(long long index, const std::string& entry, bool store) {
    if (index < 0) throw ToolError(m_Path.string() + ": cannot add " + entry + ": " + zip_strerror(m_Zip));
    zip_set_file_compression(m_Zip, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(m_Zip, zip_uint64_t(index), kEntryTime, 0);
}

void AppPackageWriter::addFile(const std::string& entry, const std::filesystem::path& file, bool store) {
    zip_source_t* src = zip_source_file(m_Zip, file.c_str(), 0, -1);
    if (!src) throw ToolError(file.string() + ": " + zip_strerror(m_Zip));
    zip_int64_t index = zip_file_add(m_Zip, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
    // The archive owns the source only after a successful add; on failure it must be freed here,
    // before added throws.
    if (index < 0) zip_source_free(src);
    added(index, entry, store);
}

void AppPackageWriter::addBytes(const std::string& entry, std::string bytes, bool store) {
    m_Buffers.push_back(std::move(bytes));
    const std::string& kept = m_Buffers.back();
    zip_source_t* src = zip_source_buffer(m_Zip, kept.data(), kept.size(), 0);
    if (!src) throw ToolError(m_Path.string() + ": " + zip_strerror(m_Zip));
    zip_int64_t index = zip_file_add(m_Zip, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) zip_source_free(src);
    added(index, entry, store);
}

void AppPackageWriter::close() {
    if (zip_close(m_Zip) != 0) {
        // The message is copied first because it belongs to the archive that zip_discard frees.
        std::string why = zip_strerror(m_Zip);
        zip_discard(m_Zip);
        // zip_close leaves the archive open when it fails. Clearing the pointer after the discard
        // keeps the destructor from freeing it twice.
        m_Zip = nullptr;
        throw ToolError(m_Path.string() + ": cannot write the app package: " + why);
    }
    m_Zip = nullptr;
}

}  // namespace bv::pack
