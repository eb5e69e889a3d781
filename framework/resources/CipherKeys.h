#pragma once
// The pass phrase K and salt prefix S of the package and script ciphers. They come from the
// build settings at start (never literals in code) and are shared with the packaging tool;
// ResourceManager.K / ResourceManager.S and the Lua loader read them from here.
#include <string>

namespace bv::fw {

struct CipherKeys {
    std::string passPhrase;  // K: 32 printable ASCII characters
    std::string saltPrefix;  // S: 32 printable ASCII characters
};

// Set once at start. Throws std::invalid_argument unless both are 32 printable ASCII characters.
void SetCipherKeys(CipherKeys keys);
// Throws std::logic_error when SetCipherKeys has not run.
const CipherKeys& GetCipherKeys();
bool HasCipherKeys();
// Forgets the keys (wiping them); for tests and shut-down.
void ClearCipherKeys();

// True for exactly 32 characters in the printable ASCII range.
bool IsValidCipherKey(const std::string& key);

}  // namespace bv::fw
