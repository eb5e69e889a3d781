#include "framework/resources/EvpCiphers.h"

#include <openssl/evp.h>

namespace bv::fw {

const EVP_CIPHER* Aes256Ecb() {
    // Kept for the process; freeing it at exit would race other static destructors.
    static const EVP_CIPHER* cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
        return fetched ? fetched : EVP_aes_256_ecb();
    }();
    return cipher;
}

}  // namespace bv::fw
