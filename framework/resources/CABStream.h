#pragma once
// A seekable deciphering stream over a whole content package file: AES-256 in counter mode with
// a key derived from the pass phrase and a per-package salt. The engine's package reader reads
// through it, so packages never lie deciphered on disk and any position reads independently.
#include <memory>
#include <span>
#include <string_view>

#include "engine/io/Stream.h"
#include "framework/resources/AesCtrKeystream.h"

namespace bv::fw {

class CABStream : public Stream {
public:
    // Derives the key (SHA-1, 100 iterations, see DeriveKey) and sets up the cipher. The
    // derivation state is wiped before returning, also on failure (CryptoError / IoError).
    CABStream(std::unique_ptr<Stream> baseStream, std::string_view password, std::span<const uint8_t> salt,
              AesCtrKeystream::Backend backend = AesCtrKeystream::Backend::Auto);
    ~CABStream() override;

    // 32-byte package key: B = SHA-1(P || T), 98 more rounds of SHA-1, then the first 32 bytes
    // of SHA-1(B) || SHA-1("1" || B).
    static void DeriveKey(std::string_view password, std::span<const uint8_t> salt, uint8_t out[32]);
    // Salt of a package: the UTF-8 bytes of prefix followed by the package name as named.
    static std::vector<uint8_t> PackageSalt(std::string_view saltPrefix, std::string_view packageName);

    bool autoDisposeBaseStream() const { return true; }

    bool CanRead() const override;
    bool CanSeek() const override;
    bool CanWrite() const override;
    int64_t Length() const override;
    int64_t Position() const override;
    void SetPosition(int64_t position) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Flush() override;

    // Reads from the base stream and deciphers in place the bytes it returned, taking
    // buffer[offset] as the byte at the base stream's position before the read.
    size_t Read(uint8_t* buffer, size_t offset, size_t count) override;
    // Enciphers at the current position and writes; the caller's buffer is left as it was.
    void Write(const uint8_t* buffer, size_t offset, size_t count) override;
    void Close() override;

private:
    std::unique_ptr<Stream> baseStream;
    std::unique_ptr<AesCtrKeystream> encryptor;
};

}  // namespace bv::fw
