#pragma once
// Streaming AES-256-ECB decryption with PKCS#7 padding for whole script files: bytes go in
// through Transform, the last block is held back until GetTransformResult checks and strips the
// padding.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace bv::fw {

class BlockTransform {
public:
    static const std::vector<uint8_t> EmptyArray;

    // key: its UTF-8 bytes are the AES key and must be 32 bytes. Throws CryptoError.
    static std::unique_ptr<BlockTransform> CreateBlockAES256Decoder(std::string_view key);
    ~BlockTransform();
    BlockTransform(const BlockTransform&) = delete;
    BlockTransform& operator=(const BlockTransform&) = delete;

    void Transform(std::span<const uint8_t> data);
    void Transform(std::span<const uint8_t> data, size_t offset, size_t length);
    // Throws CryptoError when the input was not whole blocks or the padding is invalid.
    std::vector<uint8_t> GetTransformResult();
    void Dispose();

private:
    BlockTransform() = default;

    struct Ctx;
    Ctx* _transform = nullptr;
    std::vector<uint8_t> _outStream;
    bool m_Finished = false;
};

}  // namespace bv::fw
