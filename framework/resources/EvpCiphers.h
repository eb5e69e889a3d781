#pragma once
// OpenSSL cipher objects fetched once: OpenSSL 3 otherwise looks the algorithm up again on
// every context init, which dominates small script decryptions.
#include <openssl/types.h>

namespace bv::fw {

const EVP_CIPHER* Aes256Ecb();

}  // namespace bv::fw
