/*
 * Feeds a file through OpenSSL's MD5 in caller-sized slices: the constructor opens the file and
 * sets up the digest, and step is called until done, when either the hex digest or an error is
 * set.
 */
#include "framework/update/Md5FileHasher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bv::fw {

namespace {
constexpr size_t kChunk = 256 * 1024;
}

Md5FileHasher::Md5FileHasher(const std::string& path) {
    m_File = std::fopen(path.c_str(), "rb");
    if (!m_File) {
        fail(std::strerror(errno));
        return;
    }
    auto* ctx = EVP_MD_CTX_new();
    m_Ctx = ctx;
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) fail("MD5 is not available");
}

Md5FileHasher::~Md5FileHasher() {
    if (m_File) std::fclose(m_File);
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_Ctx));
}

void Md5FileHasher::fail(std::string why) {
    // failed() tests only for a non-empty message, so an empty reason must be replaced.
    m_Error = why.empty() ? "unknown error" : std::move(why);
    m_Done = true;
}

size_t Md5FileHasher::step(size_t maxBytes) {
    if (m_Done) return 0;
    auto* ctx = static_cast<EVP_MD_CTX*>(m_Ctx);
    static thread_local char buffer[kChunk];
    size_t consumed = 0;
    do {
        // At least one byte is requested, so step(0) still advances and a polling loop ends.
        size_t want = std::min(kChunk, std::max<size_t>(1, maxBytes - consumed));
        size_t got = std::fread(buffer, 1, want, m_File);
        if (got > 0) {
            EVP_DigestUpdate(ctx, buffer, got);
            consumed += got;
            m_Bytes += got;
        }
        // A short read means end of file or an error. A 10-byte file given step(10) is read fully
        // but not yet done; the next call reads 0 bytes and finishes the digest.
        if (got < want) {
            if (std::ferror(m_File)) {
                fail(std::strerror(errno));
                return consumed;
            }
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestFinal_ex(ctx, digest, &length);
            static const char* const kHex = "0123456789abcdef";
            for (unsigned int i = 0; i < length; ++i) {
                m_Hex += kHex[digest[i] >> 4];
                m_Hex += kHex[digest[i] & 15];
            }
            m_Done = true;
            return consumed;
        }
    } while (consumed < maxBytes);
    return consumed;
}

}  // namespace bv::fw
