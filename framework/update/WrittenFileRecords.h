#pragma once
// What the update wrote into the update directory: size, modification time and MD5 of each file,
// kept beside the updated index. A file whose size and time still match its record is trusted
// without reading it; any other is hashed again. This is how damage at the right size is found
// without hashing the whole directory on every start.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bv::fw {

struct FileStamp {
    int64_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

class WrittenFileRecords {
public:
    static constexpr const char* kFileName = "files.records";

    struct Record {
        FileStamp stamp;
        std::string md5;  // lower-case hex
    };

    // Stamp of a regular file; nullopt when it is missing or not a file.
    static std::optional<FileStamp> StampOf(const std::string& path);

    // Reads a records file; a missing or damaged one gives no records (everything is hashed once).
    void Load(const std::string& path);
    // Written through a temporary file and renamed. False (logged) on failure.
    bool Save(const std::string& path) const;

    // The recorded MD5 when the file's stamp still matches, else nullopt.
    std::optional<std::string> TrustedMd5(const std::string& name, const FileStamp& stamp) const;
    void Set(const std::string& name, const FileStamp& stamp, std::string md5);
    void Erase(const std::string& name) {
        if (m_Records.erase(name)) m_Dirty = true;
    }
    bool Contains(const std::string& name) const { return m_Records.count(name) != 0; }
    size_t size() const { return m_Records.size(); }
    bool dirty() const { return m_Dirty; }

private:
    std::unordered_map<std::string, Record> m_Records;
    std::vector<std::string> m_Order;  // first-seen order, so the file is stable between runs
    bool m_Dirty = false;
};

}  // namespace bv::fw
