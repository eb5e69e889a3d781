#pragma once
// Read-only access to a zip file (the app package) with libzip. Open archives are cached per path
// and reopened when the file on disk changes, so many jar: reads of one package share one handle.
// Main thread only: a libzip archive is not safe to share between threads.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct zip;
struct zip_file;

namespace bv {

class ZipArchive;

// One entry opened for sequential reading; keeps its archive alive.
class ZipEntryReader {
public:
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    uint64_t size() const { return m_Size; }
    uint64_t position() const { return m_Position; }
    // Reads up to capacity bytes; returns the count (0 at the end) or -1 with error() set.
    int64_t read(char* buffer, uint64_t capacity);
    const std::string& error() const { return m_Error; }

private:
    friend class ZipArchive;
    ZipEntryReader(std::shared_ptr<ZipArchive> archive, zip_file* file, uint64_t size);

    std::shared_ptr<ZipArchive> m_Archive;
    zip_file* m_File = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
    std::string m_Error;
};

class ZipArchive : public std::enable_shared_from_this<ZipArchive> {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Returns the cached archive for path (opening it when needed), or null with error set.
    static std::shared_ptr<ZipArchive> Open(const std::string& path, std::string* error = nullptr);
    static void ClearCache();
    static size_t CachedCount();

    // Relative names only: no leading '/', no backslash, no empty, "." or ".." segment.
    static bool IsSafeEntryName(const std::string& name);

    const std::string& path() const { return m_Path; }
    bool contains(const std::string& name) const;
    // Uncompressed size, or -1 when the entry is missing.
    int64_t entrySize(const std::string& name) const;
    std::unique_ptr<ZipEntryReader> openEntry(const std::string& name, std::string* error = nullptr);
    bool readEntry(const std::string& name, std::string& out, std::string* error = nullptr);

private:
    struct FileStamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    ZipArchive(std::string path, zip* handle, FileStamp stamp);
    static bool StampOf(const std::string& path, FileStamp& out);
    int64_t indexOf(const std::string& name) const;

    std::string m_Path;
    zip* m_Zip = nullptr;
    FileStamp m_Stamp;
};

}  // namespace bv
