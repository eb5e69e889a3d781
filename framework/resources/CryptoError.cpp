/*
 * Joins the oldest queued OpenSSL error to the message; clearing the rest keeps stale errors out
 * of later ones.
 */
#include "framework/resources/CryptoError.h"

#include <openssl/err.h>

namespace bv::fw {

void ThrowCryptoError(const std::string& what) {
    unsigned long code = ERR_get_error();
    std::string msg = what;
    if (code != 0) {
        char buf[256];
        ERR_error_string_n(code, buf, sizeof buf);
        msg += ": ";
        msg += buf;
    }
    ERR_clear_error();
    throw CryptoError(msg);
}

}  // namespace bv::fw
