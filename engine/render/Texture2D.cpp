/*
 * Keeps an RGBA image in CPU memory, bottom row first, and moves pixels in and out of it singly,
 * in blocks or as PNG data. Block operations check readability and bounds, then copy whole rows.
 * Pixel writes mark the texture dirty; Apply clears that mark, counts an upload and can free the
 * pixels. After that, pixel access fails until LoadImage, or a Resize that drops the content,
 * supplies a new buffer.
 */
#include "engine/render/Texture2D.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/Log.h"

namespace bv {
namespace {

// Pixels are copied as raw bytes and Color32 arrays are viewed as byte arrays, so padding would
// break the row sizes.
static_assert(sizeof(Color32) == 4, "Color32 must be four packed bytes");

// Logs a bad size and carries on with the nearest allowed one, so 0 becomes 1 and the constructor
// still ends up with a usable buffer.
int ClampSide(int side, std::string_view what) {
    if (side >= 1 && side <= Texture2D::kMaxSize) return side;
    Log::Error("Texture2D: " + std::string(what) + " " + std::to_string(side) + " is outside 1.." +
               std::to_string(Texture2D::kMaxSize));
    return std::clamp(side, 1, Texture2D::kMaxSize);
}

// Fills bytes with a repeated 4-byte pattern by doubling memcpy (much faster than a pixel loop).
void FillPattern(uint8_t* dst, size_t bytes, Color32 color) {
    if (bytes == 0) return;
    // Four equal channels, such as transparent black or opaque white, are one repeated byte, which
    // memset can write directly.
    if (color.r == color.g && color.g == color.b && color.b == color.a) {
        std::memset(dst, color.r, bytes);
        return;
    }
    std::memcpy(dst, &color, 4);
    size_t done = 4;
    // Each pass copies the part already filled: for 24 bytes it grows 4, 8, 16, 24. The length is
    // at most what is done, so source and destination do not overlap.
    while (done < bytes) {
        const size_t n = std::min(done, bytes - done);
        std::memcpy(dst + done, dst, n);
        done += n;
    }
}

// Reads the header into image; refuses sizes outside the decode limits before any pixel
// memory is taken. On failure image is already freed.
bool BeginRead(std::span<const uint8_t> bytes, png_image& image, std::string* message) {
    // libpng's simplified API expects a zeroed structure with the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *message = std::string("not a readable PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and pass
    // the pixel limit.
    const uint64_t w = image.width, h = image.height;
    if (w < 1 || h < 1 || w > uint64_t(Texture2D::kMaxDecodedSide) || h > uint64_t(Texture2D::kMaxDecodedSide) ||
        w * h > uint64_t(Texture2D::kMaxDecodedPixels)) {
        *message = "image of " + std::to_string(w) + " x " + std::to_string(h) + " is outside the decode limits (1.." +
                   std::to_string(Texture2D::kMaxDecodedSide) + " per side, at most " +
                   std::to_string(Texture2D::kMaxDecodedPixels) + " pixels)";
        png_image_free(&image);
        return false;
    }
    // On success the image stays open, and the caller must finish the read or free it.
    return true;
}

}  // namespace

std::string_view ToString(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32: return "RGBA32";
    }
    return "Unknown";
}

std::string_view ToString(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: return "Repeat";
        case TextureWrapMode::Clamp: return "Clamp";
        case TextureWrapMode::Mirror: return "Mirror";
    }
    return "Unknown";
}

// Compares against ToString, so both directions share one set of names. The match is
// case-sensitive.
std::optional<TextureWrapMode> ParseTextureWrapMode(std::string_view name) {
    for (auto mode : {TextureWrapMode::Repeat, TextureWrapMode::Clamp, TextureWrapMode::Mirror})
        if (ToString(mode) == name) return mode;
    return std::nullopt;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name)
    : Object(std::move(name)),
      m_Width(ClampSide(width, "width")),
      m_Height(ClampSide(height, "height")),
      m_Format(format),
      m_MipChain(mipChain) {
    // Uses the clamped members, not the raw arguments. The pixels start as transparent black.
    m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4, 0);
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain,
                                             std::string name) {
    return std::make_shared<Texture2D>(width, height, format, mipChain, std::move(name));
}

int Texture2D::mipmapCount() const {
    if (!m_MipChain) return 1;
    // Counts the halvings of the longer side down to 1, plus the full size: 256 x 64 has 9 levels
    // and 5 x 3 has 3.
    return std::bit_width(unsigned(std::max(m_Width, m_Height)));
}

bool Texture2D::CheckReadable(std::string_view op) const {
    if (m_Readable) return true;
    Log::Error("Texture2D." + std::string(op) + ": texture '" + name() + "' is not readable");
    return false;
}

bool Texture2D::CheckBlock(std::string_view op, int x, int y, int w, int h) const {
    if (!CheckReadable(op)) return false;
    // 64-bit sums: x + w must not wrap for hostile values.
    if (x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t(x) + w <= m_Width && int64_t(y) + h <= m_Height) return true;
    Log::Error("Texture2D." + std::string(op) + ": block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
               std::to_string(w) + ", " + std::to_string(h) + ") is outside texture '" + name() + "' of " +
               std::to_string(m_Width) + " x " + std::to_string(m_Height));
    return false;
}

// Out-of-range or unreadable access gives transparent black without a log entry, so a caller
// cannot tell it from a real pixel of that colour.
Color32 Texture2D::GetPixel(int x, int y) const {
    if (!m_Readable || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {0, 0, 0, 0};
    Color32 c;
    std::memcpy(&c, &m_Pixels[Offset(x, y)], 4);
    return c;
}

bool Texture2D::SetPixel(int x, int y, Color32 color) {
    if (!m_Readable || x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
    std::memcpy(&m_Pixels[Offset(x, y)], &color, 4);
    m_Dirty = true;
    return true;
}

std::vector<Color32> Texture2D::GetPixels32() const { return GetPixels32(0, 0, m_Width, m_Height); }

bool Texture2D::SetPixels32(std::span<const Color32> pixels) { return SetPixels32(0, 0, m_Width, m_Height, pixels); }

std::vector<Color32> Texture2D::GetPixels32(int x, int y, int blockWidth, int blockHeight) const {
    std::vector<Color32> out;
    // Must come before the resize, because a negative side converted to size_t would ask for an
    // enormous buffer.
    if (!CheckBlock("GetPixels32", x, y, blockWidth, blockHeight)) return out;
    out.resize(size_t(blockWidth) * size_t(blockHeight));
    GetPixels32(x, y, blockWidth, blockHeight, out);
    return out;
}

bool Texture2D::GetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<Color32> out) const {
    if (!CheckBlock("GetPixels32", x, y, blockWidth, blockHeight)) return false;
    const size_t rowBytes = size_t(blockWidth) * 4;
    // The buffer must match the block exactly; a larger one is refused too.
    if (out.size() != size_t(blockWidth) * size_t(blockHeight)) {
        Log::Error("Texture2D.GetPixels32: buffer of " + std::to_string(out.size()) + " pixels for a block of " +
                   std::to_string(blockWidth) + " x " + std::to_string(blockHeight));
        return false;
    }
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    for (int row = 0; row < blockHeight; ++row) {
        std::memcpy(dst + size_t(row) * rowBytes, &m_Pixels[Offset(x, y + row)], rowBytes);
    }
    return true;
}

bool Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> pixels) {
    if (!CheckBlock("SetPixels32", x, y, blockWidth, blockHeight)) return false;
    if (pixels.size() != size_t(blockWidth) * size_t(blockHeight)) {
        Log::Error("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for a block of " +
                   std::to_string(blockWidth) + " x " + std::to_string(blockHeight));
        return false;
    }
    const size_t rowBytes = size_t(blockWidth) * 4;
    const auto* src = reinterpret_cast<const uint8_t*>(pixels.data());
    for (int row = 0; row < blockHeight; ++row) {
        std::memcpy(&m_Pixels[Offset(x, y + row)], src + size_t(row) * rowBytes, rowBytes);
    }
    m_Dirty = true;
    return true;
}

bool Texture2D::CopyPixels(const Texture2D& src, int srcX, int srcY, int blockWidth, int blockHeight, int dstX,
                           int dstY) {
    // Both blocks are checked before the first write, so a refused copy changes nothing.
    if (!src.CheckBlock("CopyPixels", srcX, srcY, blockWidth, blockHeight)) return false;
    if (!CheckBlock("CopyPixels", dstX, dstY, blockWidth, blockHeight)) return false;
    const size_t rowBytes = size_t(blockWidth) * 4;
    // memmove: a copy within one texture may overlap.
    for (int row = 0; row < blockHeight; ++row) {
        // When copying upwards within one texture, rows go last to first so that none is
        // overwritten before it is read: rows 0..2 moved to 1..3 are copied as 2, 1, 0.
        const int r = (&src == this && dstY > srcY) ? blockHeight - 1 - row : row;
        std::memmove(&m_Pixels[Offset(dstX, dstY + r)], &src.m_Pixels[src.Offset(srcX, srcY + r)], rowBytes);
    }
    m_Dirty = true;
    return true;
}

void Texture2D::Clear(Color32 color) {
    if (!CheckReadable("Clear")) return;
    FillPattern(m_Pixels.data(), m_Pixels.size(), color);
    m_Dirty = true;
}

bool Texture2D::Resize(int width, int height, bool keepContent) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        Log::Error("Texture2D.Resize: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1.." + std::to_string(kMaxSize) + " for texture '" + name() + "'");
        return false;
    }
    // Only keeping the content needs readable pixels. Without it, a texture whose pixels were
    // freed can be resized and becomes readable again, filled with zeros.
    if (keepContent && !CheckReadable("Resize")) return false;
    if (keepContent) {
        std::vector<uint8_t> next(size_t(width) * size_t(height) * 4, 0);
        // Keeps the area both sizes share, starting at the first pixel of row 0. Going from 4 x 4
        // to 2 x 6 copies two pixels from each of four rows and leaves the other two rows zero.
        const size_t rowBytes = size_t(std::min(width, m_Width)) * 4;
        const int rows = std::min(height, m_Height);
        for (int row = 0; row < rows; ++row) {
            // The target offset is worked out from the new width, since the members keep the old
            // size until the copy is finished.
            std::memcpy(&next[size_t(row) * size_t(width) * 4], &m_Pixels[Offset(0, row)], rowBytes);
        }
        m_Pixels = std::move(next);
    } else {
        m_Pixels.assign(size_t(width) * size_t(height) * 4, 0);
    }
    m_Width = width;
    m_Height = height;
    m_Readable = true;
    m_Dirty = true;
    return true;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    ++m_UploadCount;
    m_Dirty = false;
    if (makeNoLongerReadable) {
        m_Readable = false;
        // Swapping with an empty vector releases the memory; clear would keep the capacity.
        std::vector<uint8_t>().swap(m_Pixels);
    }
}

void Texture2D::destroyNow() {
    std::vector<uint8_t>().swap(m_Pixels);
    // With the flag off, later pixel access is refused instead of indexing the emptied buffer.
    m_Readable = false;
    Object::destroyNow();
}

// Decodes into a separate buffer and replaces the pixels and size only after success, so a damaged
// file leaves the texture as it was. The new size is bound by the decode limits, not by kMaxSize.
bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    // The message goes to the caller's string if there is one and to the log otherwise, not to
    // both.
    auto fail = [&](std::string message) {
        message = "Texture2D.LoadImage: '" + name() + "': " + message;
        if (error) {
            *error = std::move(message);
        } else {
            Log::Error(message);
        }
        return false;
    };
    if (bytes.empty()) return fail("no data");

    png_image image;
    std::string message;
    if (!BeginRead(bytes, image, &message)) return fail(message);
    image.format = PNG_FORMAT_RGBA;
    // 16-bit samples without colour-space chunks are taken as sRGB: a plain scale, no gamma curve.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const int w = int(image.width);
    const int h = int(image.height);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    // A negative stride stores the image bottom row first, our pixel order.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -w * 4, nullptr)) {
        message = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return fail(message);
    }
    png_image_free(&image);
    m_Pixels = std::move(pixels);
    m_Width = w;
    m_Height = h;
    m_Format = TextureFormat::RGBA32;
    m_Readable = true;
    m_Dirty = true;
    return true;
}

// Reads only the header, so no pixels are decoded. Either output pointer may be null, and neither
// value is written on failure.
bool Texture2D::ReadPNGSize(std::span<const uint8_t> bytes, int* width, int* height, std::string* error) {
    png_image image;
    std::string message = "no data";
    if (bytes.empty() || !BeginRead(bytes, image, &message)) {
        if (error) *error = message;
        return false;
    }
    if (width) *width = int(image.width);
    if (height) *height = int(image.height);
    png_image_free(&image);
    return true;
}

std::shared_ptr<Texture2D> Texture2D::DecodePNG(std::span<const uint8_t> bytes, std::string name, std::string* error) {
    // The 1 x 1 texture is a starting point whose size and pixels LoadImage replaces.
    auto texture = Create(1, 1, TextureFormat::RGBA32, false, std::move(name));
    if (!texture->LoadImage(bytes, error)) return nullptr;
    return texture;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (!CheckReadable("EncodeToPNG")) return out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(m_Width);
    image.height = png_uint_32(m_Height);
    image.format = PNG_FORMAT_RGBA;
    // PNG stores the top row first, so the negative stride makes libpng walk the buffer from its
    // last row.
    const png_int_32 stride = -m_Width * 4;
    // The worst-case bound lets libpng compress once instead of measuring first.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    // size goes in as the buffer's capacity and comes back as the length written, which the resize
    // then trims to.
    if (png_image_write_to_memory(&image, out.data(), &size, 0, m_Pixels.data(), stride, nullptr)) {
        out.resize(size);
        return out;
    }
    Log::Error(std::string("Texture2D.EncodeToPNG: '") + name() + "': " + image.message);
    png_image_free(&image);
    return {};
}

}  // namespace bv
