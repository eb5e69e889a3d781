/*
 * Builds PNG files in memory with libpng, so that decoder tests can choose the colour type, depth,
 * palette and raw rows. libpng passes its output to a callback that appends to a vector, and
 * nothing touches the disk. A second helper renews a chunk's checksum after its bytes were edited,
 * so a decoder can get past the CRC check to the edited data.
 */
#include "tests/engine/render/PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace bv::test {
namespace {

void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Nothing is buffered, but a null flush function would make libpng fall back to its stdio one,
// which expects a FILE.
void Flush(png_structp) {}

}  // namespace

std::vector<uint8_t> WritePng(const PngImage& image) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; they leave as an exception once its structures
    // are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("WritePng: libpng refused the fixture");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bitDepth, image.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Incomplete triples at the end are dropped: seven bytes give two colours.
    for (size_t i = 0; i + 2 < image.palette.size(); i += 3) {
        palette.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!image.trns.empty()) {
        png_set_tRNS(png, info, const_cast<png_bytep>(image.trns.data()), int(image.trns.size()), nullptr);
    }
    png_write_info(png, info);
    for (const auto& row : image.rows) png_write_row(png, const_cast<png_bytep>(row.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void FixChunkCrc(std::vector<uint8_t>& png, size_t typeAt) {
    const uint32_t length = uint32_t(png[typeAt - 4]) << 24 | uint32_t(png[typeAt - 3]) << 16 |
                            uint32_t(png[typeAt - 2]) << 8 | png[typeAt - 1];
    // The CRC covers the type and the data but not the length field. With 13 data bytes it spans
    // 17 bytes and is stored at typeAt + 17, high byte first.
    const uint32_t crc = uint32_t(crc32(0, png.data() + typeAt, uInt(4 + length)));
    const size_t at = typeAt + 4 + length;
    png[at] = uint8_t(crc >> 24);
    png[at + 1] = uint8_t(crc >> 16);
    png[at + 2] = uint8_t(crc >> 8);
    png[at + 3] = uint8_t(crc);
}

}  // namespace bv::test
