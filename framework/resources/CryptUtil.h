#pragma once
// Whole-file script decryption: AES-256-ECB with PKCS#7, the key being the pass phrase's bytes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bv::fw {

class CryptUtil {
public:
    // Throws CryptoError for a length that is not a multiple of 16, bad padding or a bad key;
    // the decoder is disposed first.
    static std::vector<uint8_t> Decrypt(std::span<const uint8_t> data, std::string_view key);
    // The packaging side: AES-256-ECB with PKCS#7 (tools and tests).
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> data, std::string_view key);
};

}  // namespace bv::fw
