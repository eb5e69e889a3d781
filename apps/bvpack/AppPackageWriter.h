#pragma once
// Writes the app package: a zip whose assets/ folder is the read-only package directory.
// Packages are stored uncompressed (they are compressed inside already, and a stored entry can
// be read in place); entry times are fixed so equal content gives an equal file.
#include <filesystem>
#include <list>
#include <string>

struct zip;

namespace bv::pack {

class AppPackageWriter {
public:
    // Creates path (which must not exist). Throws ToolError.
    explicit AppPackageWriter(const std::filesystem::path& path);
    ~AppPackageWriter();
    AppPackageWriter(const AppPackageWriter&) = delete;
    AppPackageWriter& operator=(const AppPackageWriter&) = delete;

    void addFile(const std::string& entry, const std::filesystem::path& file, bool store);
    void addBytes(const std::string& entry, std::string bytes, bool store);
    // Writes the archive out. Throws ToolError.
    void close();

private:
    void added(long long index, const std::string& entry, bool store);

    std::filesystem::path m_Path;
    zip* m_Zip = nullptr;
    std::list<std::string> m_Buffers;  // libzip reads them at close; a list keeps their addresses
};

}  // namespace bv::pack
