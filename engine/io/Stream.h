#pragma once
// Seekable byte streams. Errors are thrown as bv::IoError (bad arguments, closed streams, failed
// system calls); a short read at the end of data is not an error: Read returns what it got.
// Streams are not thread-safe. Destroying a stream disposes it (closes files, frees buffers).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bv {

class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;

    virtual int64_t Length() const = 0;
    virtual int64_t Position() const = 0;
    // Positions past the end are allowed; reads there return 0 and writes extend the stream.
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin);
    virtual void SetLength(int64_t length) = 0;
    virtual void Flush() {}

    // Reads up to count bytes into buffer[offset, offset + count); returns the number read
    // (0 at the end). Advances the position by that number.
    virtual size_t Read(uint8_t* buffer, size_t offset, size_t count) = 0;
    // Writes all of buffer[offset, offset + count) or throws.
    virtual void Write(const uint8_t* buffer, size_t offset, size_t count) = 0;

    // Releases the underlying resource early; every later call except Close throws.
    virtual void Close() { m_Closed = true; }
    bool isClosed() const { return m_Closed; }

    // Reads exactly count bytes or throws IoError naming what was short.
    void ReadExactly(uint8_t* buffer, size_t count);
    // Everything from the current position to the end.
    std::vector<uint8_t> ReadToEnd();
    // Copies the rest of this stream into dest, in chunks.
    void CopyTo(Stream& dest, size_t chunkSize = 64 * 1024);

protected:
    void checkOpen() const;
    void checkReadable() const;
    void checkWritable() const;
    void checkSeekable() const;
    static int64_t ResolveSeek(int64_t offset, SeekOrigin origin, int64_t position, int64_t length);

private:
    bool m_Closed = false;
};

}  // namespace bv
