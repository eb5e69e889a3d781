#pragma once
// A stream over bytes in memory: either a growable buffer it owns, or a read-only view of bytes
// that someone else keeps alive (no copy; used for fuzzing and for data already in memory).
#include <span>
#include <vector>

#include "engine/io/Stream.h"

namespace bv {

class MemoryStream : public Stream {
public:
    // Empty, growable, writable.
    MemoryStream() = default;
    // Owns bytes; writable (and growable) unless writable is false.
    explicit MemoryStream(std::vector<uint8_t> bytes, bool writable = true);
    // Read-only view; the bytes must outlive the stream.
    static MemoryStream View(std::span<const uint8_t> bytes);

    MemoryStream(MemoryStream&& other) noexcept;

    bool CanRead() const override { return !isClosed(); }
    bool CanSeek() const override { return !isClosed(); }
    bool CanWrite() const override { return !isClosed() && m_Writable; }

    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    void SetLength(int64_t length) override;

    size_t Read(uint8_t* buffer, size_t offset, size_t count) override;
    void Write(const uint8_t* buffer, size_t offset, size_t count) override;
    void Close() override;

    // The whole content (owned buffer or view).
    std::span<const uint8_t> bytes() const;
    std::vector<uint8_t> ToArray() const;

private:
    void ensureOwned();

    std::vector<uint8_t> m_Buffer;
    std::span<const uint8_t> m_View;
    bool m_IsView = false;
    bool m_Writable = true;
    int64_t m_Position = 0;
};

}  // namespace bv
