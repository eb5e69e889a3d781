/*
 * Reads and seeks go through to the inner stream while writes are refused, and a test can empty
 * the record after a setup phase to see what one later operation costs.
 */
#pragma once
// Wraps a stream and records every read (position, size), so tests can check what a reader
// touched.
#include <memory>
#include <utility>
#include <vector>

#include "engine/io/Stream.h"

namespace bv::test {

class CountingStream : public Stream {
public:
    explicit CountingStream(std::shared_ptr<Stream> inner) : m_Inner(std::move(inner)) {}

    bool CanRead() const override { return m_Inner->CanRead(); }
    bool CanSeek() const override { return m_Inner->CanSeek(); }
    bool CanWrite() const override { return false; }
    int64_t Length() const override { return m_Inner->Length(); }
    int64_t Position() const override { return m_Inner->Position(); }
    void SetPosition(int64_t p) override { m_Inner->SetPosition(p); }
    void SetLength(int64_t) override { throw IoError("read-only"); }
    size_t Read(uint8_t* buffer, size_t offset, size_t count) override {
        // Taken before the read, which moves the position.
        int64_t at = m_Inner->Position();
        size_t n = m_Inner->Read(buffer, offset, count);
        // Records the bytes really returned, not the count asked for, so a read at the end appears
        // with size 0.
        reads.emplace_back(at, n);
        bytesRead += n;
        return n;
    }
    void Write(const uint8_t*, size_t, size_t) override { throw IoError("read-only"); }

    // Public so that tests can reset it, together with bytesRead.
    std::vector<std::pair<int64_t, size_t>> reads;
    size_t bytesRead = 0;

private:
    std::shared_ptr<Stream> m_Inner;
};

}  // namespace bv::test
