#pragma once
// PNG files of every colour type, written with libpng's classic interface, for decoder tests.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bv::test {

struct PngImage {
    int width = 0;
    int height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    // Rows top first, packed as libpng expects for the colour type and depth.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> palette;  // RGB triples for palette images
    std::vector<uint8_t> trns;     // palette alpha entries
};

std::vector<uint8_t> WritePng(const PngImage& image);

// Recomputes the CRC of the chunk whose type starts at offset typeAt (after its length field).
void FixChunkCrc(std::vector<uint8_t>& png, size_t typeAt);

}  // namespace bv::test
