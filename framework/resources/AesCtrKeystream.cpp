/*
 * Turns a byte position into a block number and an offset, then XORs AES-256 keystream over the
 * caller's buffer in place. The constructor settles on one backend and prepares its key in Impl;
 * Apply follows that choice, either handing the whole range to the AES-NI kernel or encrypting
 * batches of counters through OpenSSL. No position is kept between calls, so ranges can come in
 * any order, and applying the same range twice restores the data.
 */
#include "framework/resources/AesCtrKeystream.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <bit>
#include <cstring>

#include "framework/resources/AesNiKernel.h"
#include "framework/resources/CryptoError.h"
#include "framework/resources/EvpCiphers.h"

namespace bv::fw {

// Only the chosen backend's member is filled: roundKeys for AES-NI, ctx for OpenSSL. The
// destructor handles both, since freeing a null context does nothing.
struct AesCtrKeystream::Impl {
    aesni::RoundKeys roundKeys{};
    EVP_CIPHER_CTX* ctx = nullptr;

    ~Impl() {
        OPENSSL_cleanse(roundKeys.bytes, sizeof roundKeys.bytes);
        EVP_CIPHER_CTX_free(ctx);
    }
};

namespace {

constexpr size_t kBatchBlocks = 1024;  // 16 KiB of counters and keystream: within L1 and L2

// Only bytes 0-7 change; bytes 8-15 of every slot are zeroed once per call.
void PutCounter(uint8_t* block, uint64_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(block, &n, 8);
    } else {
        for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(n >> (8 * i));
    }
}

void XorInto(uint8_t* data, const uint8_t* ks, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint64_t a[2], b[2];
        std::memcpy(a, data + i, 16);
        std::memcpy(b, ks + i, 16);
        a[0] ^= b[0];
        a[1] ^= b[1];
        std::memcpy(data + i, a, 16);
    }
    for (; i < n; ++i) data[i] ^= ks[i];
}

}  // namespace

bool AesCtrKeystream::CpuHasAesNi() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has;
#else
    return false;
#endif
}

AesCtrKeystream::AesCtrKeystream(const uint8_t* key, Backend backend) : m_Impl(std::make_unique<Impl>()) {
    if (backend == Backend::Auto) backend = CpuHasAesNi() ? Backend::AesNi : Backend::OpenSsl;
    m_Backend = backend;
    if (backend == Backend::AesNi) {
        if (!CpuHasAesNi()) throw CryptoError("AES-NI is not available on this CPU");
        aesni::ExpandKey256(key, m_Impl->roundKeys);
        return;
    }
    m_Impl->ctx = EVP_CIPHER_CTX_new();
    if (!m_Impl->ctx) ThrowCryptoError("EVP_CIPHER_CTX_new");
    if (EVP_EncryptInit_ex(m_Impl->ctx, Aes256Ecb(), nullptr, key, nullptr) != 1) {
        ThrowCryptoError("AES-256-ECB key setup");
    }
    EVP_CIPHER_CTX_set_padding(m_Impl->ctx, 0);
}

AesCtrKeystream::~AesCtrKeystream() = default;

void AesCtrKeystream::Apply(uint8_t* data, size_t count, int64_t position) {
    if (count == 0) return;
    if (position < 0) throw CryptoError("keystream position is negative");
    // Blocks count from 1: position 40 gives block 3 and skip 8.
    uint64_t n = static_cast<uint64_t>(position) / 16 + 1;
    unsigned skip = static_cast<unsigned>(position % 16);
    if (m_Backend == Backend::AesNi) {
        aesni::CtrXor(m_Impl->roundKeys, n, skip, data, count);
        return;
    }
    alignas(16) uint8_t counters[kBatchBlocks * 16] = {};
    alignas(16) uint8_t stream[kBatchBlocks * 16];
    size_t done = 0;
    while (done < count) {
        size_t bytes = std::min(count - done, kBatchBlocks * 16 - skip);
        // Rounds up over the skipped bytes too: skip 8 and 100 bytes need (8 + 100 + 15) / 16 = 7
        // blocks.
        size_t blocks = (skip + bytes + 15) / 16;
        for (size_t b = 0; b < blocks; ++b) PutCounter(counters + 16 * b, n + b);
        int outLen = 0;
        if (EVP_EncryptUpdate(m_Impl->ctx, stream, &outLen, counters, static_cast<int>(blocks * 16)) != 1) {
            ThrowCryptoError("AES-256-ECB keystream");
        }
        XorInto(data + done, stream + skip, bytes);
        done += bytes;
        n += blocks;
        // A full batch ends on a block boundary, so only the first has bytes to skip.
        skip = 0;
    }
}

void AesCtrKeystream::KeystreamBlock(int64_t n, uint8_t out[16]) {
    std::memset(out, 0, 16);
    // XOR over zeros leaves the bare keystream. Block 1 maps to position 0; n = 0 gives -16 and
    // throws.
    Apply(out, 16, (n - 1) * 16);
}

}  // namespace bv::fw
