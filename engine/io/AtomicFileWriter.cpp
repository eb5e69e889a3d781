/*
 * Streams bytes into a temporary file next to the target and swaps it in with a rename, so a
 * reader sees either the old file or the complete new one. The order is open, any number of
 * writes, then commit. An open descriptor marks a write in progress and a non-empty temporary path
 * marks a file still to be removed; abandon() clears both and serves failures, reopening and
 * destruction alike.
 */
#include "engine/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace bv {

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

// Call straight after the failing system call. The message is built before abandon(), whose close
// and unlink could change errno.
bool AtomicFileWriter::fail(const std::string& what) {
    m_Error = what + ": " + std::strerror(errno);
    abandon();
    return false;
}

bool AtomicFileWriter::open(const std::string& target) {
    // Reopening drops an unfinished earlier write, including its temporary file.
    abandon();
    m_Target = target;
    m_Written = 0;
    m_Error.clear();
    if (target.empty() || target.back() == '/') {
        m_Error = "Bad download target: '" + target + "'";
        return false;
    }
    m_CommittedSize = -1;
    m_CommittedMtimeNs = 0;
    std::string pattern = target + ".part-XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a mutable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    // The parent is made only when missing: most downloads go to a folder that exists.
    if (fd < 0 && errno == ENOENT && !std::filesystem::path(target).parent_path().empty()) {
        std::filesystem::path parent = std::filesystem::path(target).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            m_Error = "Cannot create directory " + parent.string() + ": " + ec.message();
            return false;
        }
        // Restores the XXXXXX suffix, which mkstemp requires and the first attempt may have
        // overwritten. The terminator at the end stays in place.
        std::copy(pattern.begin(), pattern.end(), name.begin());
        fd = ::mkstemp(name.data());
    }
    if (fd < 0) return fail("Cannot create " + pattern);
    // mkstemp makes the file 0600; content files are read by other tools too.
    ::fchmod(fd, 0644);
    m_Fd = fd;
    m_TempPath = name.data();
    return true;
}

bool AtomicFileWriter::write(const char* data, size_t size) {
    if (m_Fd < 0) {
        // After a failed write the descriptor is gone but the first error is kept, so later calls
        // still report the real cause.
        if (m_Error.empty()) m_Error = "Download file is not open";
        return false;
    }
    while (size > 0) {
        ssize_t n = ::write(m_Fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("Cannot write " + m_TempPath);
        }
        // write may accept only part of the data; the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
        m_Written += static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (m_Fd < 0) {
        if (m_Error.empty()) m_Error = "Download file is not open";
        return false;
    }
    if (m_Durable && ::fsync(m_Fd) != 0) return fail("Cannot flush " + m_TempPath);
    struct stat st {};
    const bool measured = ::fstat(m_Fd, &st) == 0;
    if (::close(m_Fd) != 0) {
        // The descriptor must not be closed again after a failed close, so it is cleared before
        // fail() reaches abandon().
        m_Fd = -1;
        return fail("Cannot close " + m_TempPath);
    }
    m_Fd = -1;
    if (::rename(m_TempPath.c_str(), m_Target.c_str()) != 0) return fail("Cannot replace " + m_Target);
    // The temporary name no longer exists after the rename, so a later abandon() has nothing to
    // unlink.
    m_TempPath.clear();
    if (measured) {
        m_CommittedSize = static_cast<int64_t>(st.st_size);
        // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
        m_CommittedMtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    if (!m_Durable) return true;
    // The rename itself is durable only once the directory is flushed.
    std::string dir = std::filesystem::path(m_Target).parent_path().string();
    // A bare file name has an empty parent path, which means the current directory.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void AtomicFileWriter::abandon() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_TempPath.empty()) {
        ::unlink(m_TempPath.c_str());
        m_TempPath.clear();
    }
}

}  // namespace bv
