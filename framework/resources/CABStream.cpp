/*
 * Wraps a base stream so that bytes are deciphered after each read and enciphered before each
 * write. The constructor turns the password and salt into a 32-byte key and hands it to the
 * keystream object. The base stream's position is the only position kept, and it is passed to the
 * keystream with every call, so seeking needs no cipher work.
 */
#include "framework/resources/CABStream.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vector>

#include "framework/resources/CryptoError.h"

namespace bv::fw {

namespace {

// Counts every round on the B chain: the first hash, 98 repeats, and the hash that fills the
// output.
constexpr int kIterations = 100;
constexpr size_t kSha1Size = 20;

// Wipes its bytes on every exit path.
struct WipedBytes {
    std::vector<uint8_t> bytes;
    explicit WipedBytes(size_t n) : bytes(n) {}
    ~WipedBytes() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// Hashes a followed by b; b may be null when bLen is 0. out may overlap an input, because the
// digest is written only after all input has been taken in.
void Sha1(const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen, uint8_t* out) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) ThrowCryptoError("EVP_MD_CTX_new");
    bool ok = EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1 && EVP_DigestUpdate(ctx, a, aLen) == 1 &&
              (bLen == 0 || EVP_DigestUpdate(ctx, b, bLen) == 1) && EVP_DigestFinal_ex(ctx, out, nullptr) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) ThrowCryptoError("SHA-1");
}

}  // namespace

void CABStream::DeriveKey(std::string_view password, std::span<const uint8_t> salt, uint8_t out[32]) {
    WipedBytes b(kSha1Size);
    WipedBytes h(2 * kSha1Size);
    Sha1(reinterpret_cast<const uint8_t*>(password.data()), password.size(), salt.data(), salt.size(),
         b.bytes.data());
    for (int i = 0; i < kIterations - 2; ++i) Sha1(b.bytes.data(), kSha1Size, nullptr, 0, b.bytes.data());
    // The character '1', byte 0x31, not the number 1.
    const uint8_t one = '1';
    Sha1(b.bytes.data(), kSha1Size, nullptr, 0, h.bytes.data());
    Sha1(&one, 1, b.bytes.data(), kSha1Size, h.bytes.data() + kSha1Size);
    // The two digests give 40 bytes; the key takes all 20 of the first and 12 of the second.
    std::copy(h.bytes.begin(), h.bytes.begin() + 32, out);
}

std::vector<uint8_t> CABStream::PackageSalt(std::string_view saltPrefix, std::string_view packageName) {
    std::vector<uint8_t> salt(saltPrefix.begin(), saltPrefix.end());
    salt.insert(salt.end(), packageName.begin(), packageName.end());
    return salt;
}

CABStream::CABStream(std::unique_ptr<Stream> base, std::string_view password, std::span<const uint8_t> salt,
                     AesCtrKeystream::Backend backend)
    : baseStream(std::move(base)) {
    if (!baseStream) throw IoError("CABStream: no base stream");
    WipedBytes key(32);
    DeriveKey(password, salt, key.bytes.data());
    // The key buffer is wiped when this constructor ends, so the keystream must not go on using
    // the pointer.
    encryptor = std::make_unique<AesCtrKeystream>(key.bytes.data(), backend);
}

CABStream::~CABStream() {
    // Cipher state first, then the base stream it was reading.
    encryptor.reset();
    baseStream.reset();
}

// A closed stream answers false here, while the calls below go through checkOpen first.
bool CABStream::CanRead() const { return baseStream && baseStream->CanRead(); }
bool CABStream::CanSeek() const { return baseStream && baseStream->CanSeek(); }
bool CABStream::CanWrite() const { return baseStream && baseStream->CanWrite(); }

int64_t CABStream::Length() const {
    checkOpen();
    return baseStream->Length();
}

int64_t CABStream::Position() const {
    checkOpen();
    return baseStream->Position();
}

void CABStream::SetPosition(int64_t position) {
    checkOpen();
    baseStream->SetPosition(position);
}

int64_t CABStream::Seek(int64_t offset, SeekOrigin origin) {
    checkOpen();
    return baseStream->Seek(offset, origin);
}

void CABStream::SetLength(int64_t length) {
    checkOpen();
    baseStream->SetLength(length);
}

void CABStream::Flush() {
    checkOpen();
    baseStream->Flush();
}

size_t CABStream::Read(uint8_t* buffer, size_t offset, size_t count) {
    checkOpen();
    // Taken before the read, which moves the position; the keystream must start where the data
    // started.
    int64_t p0 = baseStream->Position();
    size_t n = baseStream->Read(buffer, offset, count);
    // Only what was read: bytes past a short read stay as the caller left them.
    encryptor->Apply(buffer + offset, n, p0);
    return n;
}

void CABStream::Write(const uint8_t* buffer, size_t offset, size_t count) {
    checkOpen();
    // Enciphering a copy leaves the caller's buffer alone. 40000 bytes go out as 16384, 16384 and
    // 7232.
    uint8_t chunk[16 * 1024];
    size_t done = 0;
    while (done < count) {
        size_t n = std::min(count - done, sizeof chunk);
        std::copy(buffer + offset + done, buffer + offset + done + n, chunk);
        // The position is asked for again on each pass, since the previous write moved it on.
        encryptor->Apply(chunk, n, baseStream->Position());
        baseStream->Write(chunk, 0, n);
        done += n;
    }
    OPENSSL_cleanse(chunk, sizeof chunk);
}

void CABStream::Close() {
    encryptor.reset();
    if (baseStream) baseStream->Close();
    baseStream.reset();
    Stream::Close();
}

}  // namespace bv::fw
