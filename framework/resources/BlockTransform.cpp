/*
 * Runs AES-256-ECB decryption through one OpenSSL context and gathers the plain bytes in a growing
 * buffer. The factory builds the context, each Transform call appends whatever the cipher
 * releases, and GetTransformResult runs the final padding check and moves the buffer out. Once
 * that has been called, or after Dispose, both of them throw CryptoError, so one object serves one
 * input.
 */
#include "framework/resources/BlockTransform.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>

#include "framework/resources/CryptoError.h"
#include "framework/resources/EvpCiphers.h"

namespace bv::fw {

const std::vector<uint8_t> BlockTransform::EmptyArray;

struct BlockTransform::Ctx {
    EVP_CIPHER_CTX* evp = nullptr;
};

std::unique_ptr<BlockTransform> BlockTransform::CreateBlockAES256Decoder(std::string_view key) {
    if (key.size() != 32) throw CryptoError("script key must be 32 bytes, got " + std::to_string(key.size()));
    std::unique_ptr<BlockTransform> t(new BlockTransform());
    t->_transform = new Ctx;
    t->_transform->evp = EVP_CIPHER_CTX_new();
    // t already owns the Ctx, so a throw from here on releases it through the destructor.
    if (!t->_transform->evp) ThrowCryptoError("EVP_CIPHER_CTX_new");
    if (EVP_DecryptInit_ex(t->_transform->evp, Aes256Ecb(), nullptr,
                           reinterpret_cast<const uint8_t*>(key.data()), nullptr) != 1) {
        ThrowCryptoError("AES-256-ECB key setup");
    }
    EVP_CIPHER_CTX_set_padding(t->_transform->evp, 1);
    return t;
}

BlockTransform::~BlockTransform() { Dispose(); }

void BlockTransform::Transform(std::span<const uint8_t> data) { Transform(data, 0, data.size()); }

void BlockTransform::Transform(std::span<const uint8_t> data, size_t offset, size_t length) {
    if (!_transform || m_Finished) throw CryptoError("BlockTransform is finished or disposed");
    // Comparing length with the remainder avoids the wrap-around that offset + length could have.
    if (offset > data.size() || length > data.size() - offset) throw CryptoError("BlockTransform: range outside the data");
    const uint8_t* in = data.data() + offset;
    while (length > 0) {
        // OpenSSL takes the length as int; the margin of 32 also keeps the output count within
        // int.
        int part = static_cast<int>(std::min<size_t>(length, std::numeric_limits<int>::max() - 32));
        size_t at = _outStream.size();
        // One spare block, because an update can also release the block held back by the previous
        // one.
        _outStream.resize(at + part + 16);
        int outLen = 0;
        if (EVP_DecryptUpdate(_transform->evp, _outStream.data() + at, &outLen, in, part) != 1) {
            ThrowCryptoError("AES-256-ECB decrypt");
        }
        _outStream.resize(at + outLen);
        in += part;
        length -= part;
    }
}

std::vector<uint8_t> BlockTransform::GetTransformResult() {
    if (!_transform || m_Finished) throw CryptoError("BlockTransform is finished or disposed");
    // Set before the final step, so a failed attempt cannot be repeated either.
    m_Finished = true;
    size_t at = _outStream.size();
    _outStream.resize(at + 16);
    int outLen = 0;
    if (EVP_DecryptFinal_ex(_transform->evp, _outStream.data() + at, &outLen) != 1) {
        _outStream.resize(at);
        ThrowCryptoError("script decrypt: input is not whole blocks or its padding is invalid");
    }
    // A last block with 5 padding bytes gives outLen 11, which cuts the spare 16 bytes down to the
    // real text.
    _outStream.resize(at + outLen);
    return std::move(_outStream);
}

void BlockTransform::Dispose() {
    if (_transform) {
        EVP_CIPHER_CTX_free(_transform->evp);
        delete _transform;
        _transform = nullptr;
    }
    if (!_outStream.empty()) OPENSSL_cleanse(_outStream.data(), _outStream.size());
    _outStream.clear();
}

}  // namespace bv::fw
