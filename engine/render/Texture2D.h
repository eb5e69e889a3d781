#pragma once
// A 2D texture asset with its pixels kept on the processor side (RGBA8, rows bottom-up: (0, 0) is
// the bottom-left pixel). There is no device upload in this engine; Apply records that the pixels
// were handed over, so callers and tests can tell whether changes are still pending.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bv {

enum class TextureFormat { RGBA32 };
std::string_view ToString(TextureFormat format);

// How sampling outside 0..1 reads: Repeat tiles, Clamp keeps the edge texel, Mirror tiles flipping
// every other copy. Textures clamp unless told otherwise (UI images and render targets want it).
enum class TextureWrapMode { Repeat, Clamp, Mirror };
std::string_view ToString(TextureWrapMode mode);
// The mode of a name ("Repeat", "Clamp", "Mirror"); nullopt for anything else.
std::optional<TextureWrapMode> ParseTextureWrapMode(std::string_view name);

class Texture2D : public Object {
public:
    // Largest side accepted anywhere (construction, Resize).
    static constexpr int kMaxSize = 16384;
    // Largest image a PNG may decode to: well above what a phone shows, and a bound on what a
    // small compressed file can make us allocate (4096 x 4096 RGBA8 is 64 MiB).
    static constexpr int kMaxDecodedSide = 8192;
    static constexpr int64_t kMaxDecodedPixels = int64_t(4096) * 4096;

    // A side outside 1..kMaxSize is clamped into it (and logged), so a texture always has pixels.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false,
              std::string name = {});
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false, std::string name = {});

    // PNG of any colour type and bit depth, converted to RGBA8. On failure returns null and sets
    // *error, or logs the error when error is null.
    static std::shared_ptr<Texture2D> DecodePNG(std::span<const uint8_t> bytes, std::string name,
                                                std::string* error = nullptr);
    // Width and height from a PNG's header, without decoding it. False (and *error) when the
    // bytes are not a PNG or the size is outside the decode limits above.
    static bool ReadPNGSize(std::span<const uint8_t> bytes, int* width, int* height, std::string* error = nullptr);
    // Replaces size and pixels with a decoded PNG; unchanged on failure.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // 8-bit RGBA PNG of the pixels; empty (and logged) when the texture is not readable.
    std::vector<uint8_t> EncodeToPNG() const;

    std::string_view typeName() const override { return "Texture2D"; }
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    TextureFormat format() const { return m_Format; }
    bool hasMipChain() const { return m_MipChain; }
    int mipmapCount() const;
    bool isReadable() const { return m_Readable; }

    // wrapMode reads the U axis and sets both; the device picks a change up on the next draw.
    TextureWrapMode wrapMode() const { return m_WrapModeU; }
    void setWrapMode(TextureWrapMode mode) { m_WrapModeU = m_WrapModeV = mode; }
    TextureWrapMode wrapModeU() const { return m_WrapModeU; }
    void setWrapModeU(TextureWrapMode mode) { m_WrapModeU = mode; }
    TextureWrapMode wrapModeV() const { return m_WrapModeV; }
    void setWrapModeV(TextureWrapMode mode) { m_WrapModeV = mode; }

    // Out-of-range coordinates read as transparent black and are not written (SetPixel: false).
    Color32 GetPixel(int x, int y) const;
    bool SetPixel(int x, int y, Color32 color);

    std::vector<Color32> GetPixels32() const;
    bool SetPixels32(std::span<const Color32> pixels);
    // A block must lie inside the texture and `pixels` must hold exactly width * height entries;
    // otherwise nothing is read or written, the error is logged and the result is empty / false.
    std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
    bool GetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<Color32> out) const;
    bool SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels);
    // Copies a block of src into this texture at (dstX, dstY), row by row without a staging copy.
    bool CopyPixels(const Texture2D& src, int srcX, int srcY, int blockWidth, int blockHeight, int dstX, int dstY);

    void Clear(Color32 color);
    // Reinitialises to a new size. With keepContent the overlap keeps its pixels at the same
    // coordinates and new pixels are transparent black; without it every pixel is transparent black.
    bool Resize(int width, int height, bool keepContent = false);

    // Marks the pixels as uploaded. makeNoLongerReadable drops the processor-side copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    uint32_t uploadCount() const { return m_UploadCount; }
    bool hasUnappliedChanges() const { return m_Dirty; }

    // Raw RGBA bytes, bottom row first.
    std::span<const uint8_t> GetRawTextureData() const { return m_Pixels; }

protected:
    void destroyNow() override;

private:
    bool CheckReadable(std::string_view op) const;
    bool CheckBlock(std::string_view op, int x, int y, int w, int h) const;
    size_t Offset(int x, int y) const { return (size_t(y) * size_t(m_Width) + size_t(x)) * 4; }

    std::vector<uint8_t> m_Pixels;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = TextureFormat::RGBA32;
    bool m_MipChain = false;
    TextureWrapMode m_WrapModeU = TextureWrapMode::Clamp;
    TextureWrapMode m_WrapModeV = TextureWrapMode::Clamp;
    bool m_Readable = true;
    bool m_Dirty = true;
    uint32_t m_UploadCount = 0;
};

}  // namespace bv
