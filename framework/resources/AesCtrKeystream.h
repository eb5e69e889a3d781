#pragma once
// The package cipher's keystream: AES-256 of counter blocks (n = floor(p / 16) + 1, 64-bit
// little-endian in bytes 0-7, zeros after) XOR-ed over the data. Counter generation,
// encryption and XOR are fused in one pass over the caller's bytes; with AES-NI the key
// schedule and rounds are our own, otherwise OpenSSL EVP ECB runs over cache-sized batches.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace bv::fw {

class AesCtrKeystream {
public:
    enum class Backend { Auto, AesNi, OpenSsl };

    // key: 32 bytes. Throws CryptoError for a backend the CPU lacks or an EVP failure.
    explicit AesCtrKeystream(const uint8_t* key, Backend backend = Backend::Auto);
    ~AesCtrKeystream();
    AesCtrKeystream(const AesCtrKeystream&) = delete;
    AesCtrKeystream& operator=(const AesCtrKeystream&) = delete;

    // XORs the keystream into data[0, count), data[0] being the byte at stream position
    // `position` (>= 0). Zero bytes compute nothing.
    void Apply(uint8_t* data, size_t count, int64_t position);

    Backend backend() const { return m_Backend; }
    static bool CpuHasAesNi();

    // One keystream block for block number n (tests and tools).
    void KeystreamBlock(int64_t n, uint8_t out[16]);

    struct Impl;

private:
    Backend m_Backend;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace bv::fw
