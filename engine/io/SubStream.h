#pragma once
// A read-only window [start, start + length) of another seekable stream, with positions of its
// own. The parent is shared: every read seeks the parent first, so several windows (and the
// parent's owner) may take turns on one stream.
#include <memory>

#include "engine/io/Stream.h"

namespace bv {

class SubStream : public Stream {
public:
    // Throws IoError when the parent cannot read and seek or the window lies outside it.
    SubStream(std::shared_ptr<Stream> parent, int64_t start, int64_t length);

    bool CanRead() const override { return !isClosed(); }
    bool CanSeek() const override { return !isClosed(); }
    bool CanWrite() const override { return false; }

    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    void SetLength(int64_t length) override;

    size_t Read(uint8_t* buffer, size_t offset, size_t count) override;
    void Write(const uint8_t* buffer, size_t offset, size_t count) override;
    void Close() override;

private:
    std::shared_ptr<Stream> m_Parent;
    int64_t m_Start;
    int64_t m_Length;
    int64_t m_Position = 0;
};

}  // namespace bv
