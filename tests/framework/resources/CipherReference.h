#pragma once
// Runs cipher_reference.py (an independent implementation with Python's cryptography module)
// and the openssl command line, so the ciphers are checked against code that is not ours.
#include <cstdint>
#include <string>
#include <vector>

namespace bv::fw::test {

// Output of a shell command; throws when it fails.
std::string Run(const std::string& command);
std::string Hex(const uint8_t* data, size_t n);
std::string Hex(const std::vector<uint8_t>& v);
std::string ShellQuote(const std::string& s);

class CipherReference {
public:
    CipherReference();
    std::string deriveKeyHex(const std::string& password, const std::vector<uint8_t>& salt);
    std::vector<uint8_t> ctr(const std::string& password, const std::vector<uint8_t>& salt, int64_t p0,
                             const std::vector<uint8_t>& data);
    std::string keystreamHex(const std::string& keyHex, int64_t n);
    std::vector<uint8_t> ecbEncrypt(const std::string& key, const std::vector<uint8_t>& data);

private:
    std::string m_Script;
    std::string m_Dir;
};

}  // namespace bv::fw::test
