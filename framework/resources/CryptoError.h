#pragma once
// Failure of a cipher operation (bad padding, wrong input length, key setup), with OpenSSL's
// reason when it has one.
#include <stdexcept>
#include <string>

namespace bv::fw {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws CryptoError with what and the first queued OpenSSL error; clears the queue.
[[noreturn]] void ThrowCryptoError(const std::string& what);

}  // namespace bv::fw
