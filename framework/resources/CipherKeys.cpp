/*
 * Holds one process-wide pair of cipher keys, checked on the way in and wiped on the way out.
 */
#include "framework/resources/CipherKeys.h"

#include <openssl/crypto.h>

#include <optional>
#include <stdexcept>

namespace bv::fw {

namespace {

std::optional<CipherKeys>& Slot() {
    static std::optional<CipherKeys> keys;
    return keys;
}

// clear alone would leave the characters in the string's memory, so they are overwritten first.
void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

}  // namespace

bool IsValidCipherKey(const std::string& key) {
    if (key.size() != 32) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

void SetCipherKeys(CipherKeys keys) {
    // NOTE: the message never includes the values; they are secrets.
    if (!IsValidCipherKey(keys.passPhrase)) {
        throw std::invalid_argument("cipher pass phrase must be 32 printable ASCII characters");
    }
    if (!IsValidCipherKey(keys.saltPrefix)) {
        throw std::invalid_argument("cipher salt prefix must be 32 printable ASCII characters");
    }
    // Both checks come first, so a rejected pair leaves the earlier keys in place. Clearing before
    // the assignment wipes the old values.
    ClearCipherKeys();
    Slot() = std::move(keys);
}

// The reference goes stale once ClearCipherKeys or another SetCipherKeys runs.
const CipherKeys& GetCipherKeys() {
    if (!Slot()) throw std::logic_error("cipher keys are not set (build settings not loaded?)");
    return *Slot();
}

bool HasCipherKeys() { return Slot().has_value(); }

void ClearCipherKeys() {
    if (Slot()) {
        Wipe(Slot()->passPhrase);
        Wipe(Slot()->saltPrefix);
        Slot().reset();
    }
}

}  // namespace bv::fw
