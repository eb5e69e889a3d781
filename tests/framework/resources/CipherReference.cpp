/*
 * Hands cipher work to a Python script run through the shell and turns the answers into strings or
 * byte vectors. Short values travel on the command line as hex or quoted text, bulk data through
 * files in a temporary directory. A failing command ends in an exception, so callers don't go on
 * with partial output.
 */
#include "tests/framework/resources/CipherReference.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace bv::fw::test {

// Errors are folded into the output so that the script's own message reaches the exception text.
// Trailing line ends are cut so that a printed hex string compares as it is.
std::string Run(const std::string& command) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // This is the wait status rather than the exit code: on Linux, exit code 1 appears as 256.
    int rc = ::pclose(p);
    if (rc != 0) throw std::runtime_error("command failed (" + std::to_string(rc) + "): " + command + "\n" + out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// High half first, with leading zeros kept: 0x0A gives 0a.
std::string Hex(const uint8_t* data, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

// Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped quote
// and opens it again.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

namespace {
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Str(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }
}  // namespace

CipherReference::CipherReference() {
    m_Script = (bv::test::SourceDir() / "tests/framework/resources/cipher_reference.py").string();
    if (!std::filesystem::exists(m_Script)) throw std::runtime_error("missing " + m_Script);
    m_Dir = std::filesystem::temp_directory_path().string();
}

std::string CipherReference::deriveKeyHex(const std::string& password, const std::vector<uint8_t>& salt) {
    return Run("/usr/bin/python3 " + ShellQuote(m_Script) + " derive " + ShellQuote(password) + " " + Hex(salt));
}

// p0 is the stream position of the first byte of data, so a piece from far into a stream needs
// nothing before it.
std::vector<uint8_t> CipherReference::ctr(const std::string& password, const std::vector<uint8_t>& salt, int64_t p0,
                                          const std::vector<uint8_t>& data) {
    bv::test::TempDir dir("bv-cipher");
    bv::test::WriteFile(dir / "in", Str(data));
    Run("/usr/bin/python3 " + ShellQuote(m_Script) + " ctr " + ShellQuote(password) + " " + Hex(salt) + " " +
        std::to_string(p0) + " " + ShellQuote((dir / "in").string()) + " " + ShellQuote((dir / "out").string()));
    return Bytes(bv::test::ReadFile(dir / "out"));
}

// keyHex goes in unquoted and must be plain hex digits.
std::string CipherReference::keystreamHex(const std::string& keyHex, int64_t n) {
    return Run("/usr/bin/python3 " + ShellQuote(m_Script) + " keystream " + keyHex + " " + std::to_string(n));
}

std::vector<uint8_t> CipherReference::ecbEncrypt(const std::string& key, const std::vector<uint8_t>& data) {
    bv::test::TempDir dir("bv-cipher");
    bv::test::WriteFile(dir / "in", Str(data));
    Run("/usr/bin/python3 " + ShellQuote(m_Script) + " ecb-encrypt " + ShellQuote(key) + " " +
        ShellQuote((dir / "in").string()) + " " + ShellQuote((dir / "out").string()));
    return Bytes(bv::test::ReadFile(dir / "out"));
}

}  // namespace bv::fw::test
