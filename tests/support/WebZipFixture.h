#pragma once
// Builds zip files with libzip for jar: and ZipArchive tests. Header-only: needs libzip at link time,
// which bv_engine_io brings.
#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

namespace bv::test {

// Writes a zip at path holding name -> bytes; store = true keeps entries uncompressed.
inline void MakeZip(const std::string& path, const std::map<std::string, std::string>& entries, bool store = false) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("MakeZip: cannot create " + path);
    for (const auto& [name, bytes] : entries) {
        // libzip copies nothing here: the buffer must outlive zip_close, and the map does.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("MakeZip: cannot add " + name);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("MakeZip: cannot write " + path);
    }
}

}  // namespace bv::test
