#pragma once
// Writes a file through a temporary sibling ("<target>.part-XXXXXX") that replaces the target only
// on commit(), after an fsync. Until then, and whenever the write is abandoned, the previous file
// stays untouched and the temporary file is removed.
#include <cstddef>
#include <string>

namespace bv {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the parent directories and the temporary file. False with error() set on failure.
    bool open(const std::string& target);
    bool write(const char* data, size_t size);
    // fsync, rename over the target, fsync the directory.
    bool commit();
    // Without durability commit skips both fsyncs: the rename still makes the swap atomic for a
    // crashing process, only a power cut may lose the new bytes. For callers that verify the
    // file on their next start anyway, this is many times faster.
    void setDurable(bool durable) { m_Durable = durable; }
    // Removes the temporary file; the target is left as it was.
    void abandon();

    bool isOpen() const { return m_Fd >= 0; }
    const std::string& target() const { return m_Target; }
    const std::string& tempPath() const { return m_TempPath; }
    size_t bytesWritten() const { return m_Written; }
    // What the committed file measured just before it was closed (-1 / 0 until a commit).
    int64_t committedSize() const { return m_CommittedSize; }
    int64_t committedMtimeNs() const { return m_CommittedMtimeNs; }
    const std::string& error() const { return m_Error; }

private:
    bool fail(const std::string& what);

    std::string m_Target;
    std::string m_TempPath;
    std::string m_Error;
    size_t m_Written = 0;
    int64_t m_CommittedSize = -1;
    int64_t m_CommittedMtimeNs = 0;
    int m_Fd = -1;
    bool m_Durable = true;
};

}  // namespace bv
