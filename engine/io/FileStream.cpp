/*
 * Implements the stream interface over a POSIX descriptor, keeping the position in the object
 * rather than in the kernel. Reads and writes pass that position to pread and pwrite and advance
 * it by what was transferred, so seeking is just an assignment. The access mode given at
 * construction decides which operations pass the base class checks, and failed system calls end in
 * an IoError.
 */
#include "engine/io/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bv {

namespace {

int OpenFlags(FileMode mode, FileAccess access) {
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::Read: flags |= O_RDONLY; break;
        case FileAccess::Write: flags |= O_WRONLY; break;
        case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    switch (mode) {
        // Adds no creation flag, so a missing file makes open fail.
        case FileMode::Open: break;
        case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
        // With O_EXCL, open fails when the path already exists instead of reusing the file.
        case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case FileMode::OpenOrCreate: flags |= O_CREAT; break;
    }
    return flags;
}

}  // namespace

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access)
    : m_Path(path), m_Access(access) {
    if (access == FileAccess::Read && mode != FileMode::Open) {
        throw IoError("FileStream: a file created for reading only is always empty: " + path);
    }
    m_Fd = ::open(path.c_str(), OpenFlags(mode, access), 0644);
    if (m_Fd < 0) fail("cannot open");
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX, so it has to be detected here. The
    // descriptor is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(m_Fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_Fd);
        m_Fd = -1;
        throw IoError("FileStream: is a directory: " + path);
    }
}

FileStream::~FileStream() {
    if (m_Fd >= 0) ::close(m_Fd);
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::string& path) {
    return std::make_unique<FileStream>(path, FileMode::Open, FileAccess::Read);
}

// Reads errno, so it must directly follow the failing call.
void FileStream::fail(const std::string& what) const {
    throw IoError("FileStream: " + what + " " + m_Path + ": " + std::strerror(errno));
}

int64_t FileStream::Length() const {
    checkOpen();
    struct stat st {};
    if (::fstat(m_Fd, &st) != 0) fail("cannot stat");
    return static_cast<int64_t>(st.st_size);
}

int64_t FileStream::Position() const {
    checkOpen();
    return m_Position;
}

void FileStream::SetPosition(int64_t position) {
    checkOpen();
    if (position < 0) throw IoError("FileStream: negative position");
    // No upper limit: a position past the end is valid, and a later write there extends the file.
    m_Position = position;
}

void FileStream::SetLength(int64_t length) {
    checkWritable();
    if (length < 0) throw IoError("FileStream: negative length");
    if (::ftruncate(m_Fd, static_cast<off_t>(length)) != 0) fail("cannot resize");
    // Shrinking pulls the position back to the new end, so 100 becomes 40 when the length is set
    // to 40; growing leaves it alone.
    if (m_Position > length) m_Position = length;
}

void FileStream::Flush() {
    checkOpen();
    if (CanWrite() && ::fsync(m_Fd) != 0) fail("cannot flush");
}

// Repeats after short reads, so fewer than count bytes means the end was reached. With 6 bytes
// left and count 10, pread gives 6, then 0, and the result is 6.
size_t FileStream::Read(uint8_t* buffer, size_t offset, size_t count) {
    checkReadable();
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_Fd, buffer + offset + done, count - done, static_cast<off_t>(m_Position));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read");
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
        m_Position += n;
    }
    return done;
}

void FileStream::Write(const uint8_t* buffer, size_t offset, size_t count) {
    checkWritable();
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(m_Fd, buffer + offset + done, count - done, static_cast<off_t>(m_Position));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
        // Advances after each partial write, so if a later one throws, the position still shows
        // how far the data got.
        m_Position += n;
    }
}

void FileStream::Close() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
        // Makes a second Close, or the destructor after it, skip the descriptor, whose number the
        // system may have reused.
        m_Fd = -1;
    }
    Stream::Close();
}

}  // namespace bv
