#pragma once
// A file opened with POSIX calls. Reads and writes are positional (pread/pwrite) with a position
// of our own, so 64-bit offsets work everywhere and no libc buffering sits in between.
#include <memory>
#include <string>

#include "engine/io/Stream.h"

namespace bv {

enum class FileMode {
    Open,          // must exist
    Create,        // created or truncated
    CreateNew,     // must not exist
    OpenOrCreate,  // kept as it is when it exists
};

enum class FileAccess { Read, Write, ReadWrite };

class FileStream : public Stream {
public:
    // Throws IoError with the path and the system's reason when the file cannot be opened.
    FileStream(const std::string& path, FileMode mode, FileAccess access);
    ~FileStream() override;

    // Shorthand for an existing file opened read-only.
    static std::unique_ptr<FileStream> OpenRead(const std::string& path);

    const std::string& path() const { return m_Path; }

    bool CanRead() const override { return !isClosed() && m_Access != FileAccess::Write; }
    bool CanSeek() const override { return !isClosed(); }
    bool CanWrite() const override { return !isClosed() && m_Access != FileAccess::Read; }

    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    void SetLength(int64_t length) override;
    // Also asks the system to put the bytes on the disk (fsync).
    void Flush() override;

    size_t Read(uint8_t* buffer, size_t offset, size_t count) override;
    void Write(const uint8_t* buffer, size_t offset, size_t count) override;
    void Close() override;

private:
    [[noreturn]] void fail(const std::string& what) const;

    std::string m_Path;
    FileAccess m_Access;
    int m_Fd = -1;
    int64_t m_Position = 0;
};

}  // namespace bv
