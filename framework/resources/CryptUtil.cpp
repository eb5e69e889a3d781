/*
 * Encrypts and decrypts a whole buffer in one call with a 32-byte key; decryption goes through
 * BlockTransform, while encryption drives OpenSSL directly.
 */
#include "framework/resources/CryptUtil.h"

#include <openssl/evp.h>

#include "framework/resources/BlockTransform.h"
#include "framework/resources/CryptoError.h"
#include "framework/resources/EvpCiphers.h"

namespace bv::fw {

std::vector<uint8_t> CryptUtil::Decrypt(std::span<const uint8_t> data, std::string_view key) {
    // unique_ptr disposes the decoder on every path, the error one included.
    auto decoder = BlockTransform::CreateBlockAES256Decoder(key);
    decoder->Transform(data);
    return decoder->GetTransformResult();
}

std::vector<uint8_t> CryptUtil::Encrypt(std::span<const uint8_t> data, std::string_view key) {
    if (key.size() != 32) throw CryptoError("script key must be 32 bytes");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) ThrowCryptoError("EVP_CIPHER_CTX_new");
    // Padding adds 1 to 16 bytes, so 32 bytes of input become 48 and 16 spare bytes are enough.
    std::vector<uint8_t> out(data.size() + 16);
    int n1 = 0, n2 = 0;
    bool ok = EVP_EncryptInit_ex(ctx, Aes256Ecb(), nullptr, reinterpret_cast<const uint8_t*>(key.data()),
                                 nullptr) == 1 &&
              EVP_EncryptUpdate(ctx, out.data(), &n1, data.data(), static_cast<int>(data.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
    // Freed before the result is looked at, so the failure path releases it too.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) ThrowCryptoError("AES-256-ECB encrypt");
    // n1 counts the bytes from the update, n2 those of the padded last block.
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

}  // namespace bv::fw
