#pragma once
// MD5 of a file computed a slice at a time, so hashing a large update directory can be spread over
// frames instead of stalling one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bv::fw {

class Md5FileHasher {
public:
    explicit Md5FileHasher(const std::string& path);
    ~Md5FileHasher();
    Md5FileHasher(const Md5FileHasher&) = delete;
    Md5FileHasher& operator=(const Md5FileHasher&) = delete;

    // Hashes up to maxBytes more (at least one read when not done); returns the bytes consumed.
    size_t step(size_t maxBytes);
    // True once the whole file is hashed or a failure stopped it.
    bool done() const { return m_Done; }
    bool failed() const { return !m_Error.empty(); }
    const std::string& error() const { return m_Error; }
    // 32 lower-case hexadecimal digits; empty until done without failure.
    const std::string& hex() const { return m_Hex; }
    uint64_t bytesHashed() const { return m_Bytes; }

private:
    void fail(std::string why);

    std::FILE* m_File = nullptr;
    void* m_Ctx = nullptr;  // EVP_MD_CTX*
    std::string m_Error;
    std::string m_Hex;
    uint64_t m_Bytes = 0;
    bool m_Done = false;
};

}  // namespace bv::fw
