/*
 * Exercises a texture's pixel storage, its upload bookkeeping and its PNG reading and writing.
 * Many tests fill a texture with a known gradient, act on it, and compare with colours worked out
 * from the coordinates. Refused pixel calls are seen through captured log errors, PNG failures
 * through an error string or, when none is passed, the log. Row 0 is the bottom row in memory
 * while a PNG stores its top row first, so that flip is covered too. Damaged files are made by
 * editing the bytes of a valid one.
 */
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>
#include <png.h>

#include <climits>
#include <cstring>
#include <random>

#include "engine/core/Log.h"
#include "tests/engine/render/PngFixtures.h"

namespace bv {
namespace {

// Every pixel distinct, so a misplaced row or column shows.
std::shared_ptr<Texture2D> Gradient(int w, int h, std::string name = "gradient") {
    // Pixel (x, y) is {x, y, x ^ y, 255 - x}, so (3, 2) holds {3, 2, 1, 252}. The channels are
    // bytes, so pixels stay distinct only up to 256 on a side; a larger gradient would repeat.
    auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32, false, std::move(name));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tex->SetPixel(x, y, {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)});
    return tex;
}

TEST(Texture2D, BlocksOutsideTheTextureAreRefusedWithoutTouchingPixels) {
    struct Case {
        const char* what;
        int x, y, w, h;
        bool ok;
    };
    // The last two cases overflow int when the offset is added to the size: 8 + INT_MAX would wrap
    // to a negative number and pass a plain "x + w <= width" comparison. An empty block is
    // accepted even at (16, 8), one past the last pixel on both axes.
    const Case cases[] = {
        {"whole texture", 0, 0, 16, 8, true},
        {"top-right corner", 12, 5, 4, 3, true},
        {"empty block at the far edge", 16, 8, 0, 0, true},
        {"negative x", -1, 0, 4, 4, false},
        {"negative y", 0, -1, 4, 4, false},
        {"past the right edge", 13, 0, 4, 4, false},
        {"past the top edge", 0, 5, 4, 4, false},
        {"negative width", 4, 4, -2, 2, false},
        {"x + width wraps around", 8, 0, INT_MAX, 1, false},
        {"y + height wraps around", 0, 4, 1, INT_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh texture for each case, because the accepted cases overwrite pixels.
        auto tex = Gradient(16, 8);
        const auto before = tex->GetPixels32();
        // Clears the pending-upload state left by filling the gradient, so that the check below
        // can tell whether a refused call set it again.
        tex->Apply();
        auto log = LogCapture::Start();

        const std::vector<Color32> block = tex->GetPixels32(c.x, c.y, c.w, c.h);
        EXPECT_EQ(block.size(), c.ok ? size_t(c.w) * size_t(c.h) : 0u);
        // Refused cases get a token four pixels: their own w * h may be negative or enormous, and
        // must not be used as an allocation size.
        std::vector<Color32> fill(c.ok ? size_t(c.w) * size_t(c.h) : 4, Color32{1, 2, 3, 4});
        EXPECT_EQ(tex->SetPixels32(c.x, c.y, c.w, c.h, fill), c.ok);
        auto src = Texture2D::Create(16, 8);
        EXPECT_EQ(tex->CopyPixels(*src, 0, 0, c.w, c.h, c.x, c.y), c.ok);

        if (!c.ok) {
            EXPECT_EQ(tex->GetPixels32(), before);
            EXPECT_FALSE(tex->hasUnappliedChanges());
            // One error from each of the three calls: the read, the write and the copy.
            EXPECT_EQ(log->count(LogType::Error), 3u);
            EXPECT_TRUE(log->contains(LogType::Error, "is outside texture 'gradient' of 16 x 8"));
        } else {
            EXPECT_EQ(log->count(LogType::Error), 0u);
        }
    }
}

TEST(Texture2D, BlockPixelsAreRowsFromTheBottom) {
    auto tex = Gradient(10, 6);
    const auto block = tex->GetPixels32(3, 2, 4, 3);
    ASSERT_EQ(block.size(), 12u);
    // Index k walks the block row by row from its lower-left corner (3, 2): k = 5 is column 1 of
    // row 1, the pixel (4, 3).
    for (int k = 0; k < 12; ++k) EXPECT_EQ(block[size_t(k)], tex->GetPixel(3 + k % 4, 2 + k / 4)) << k;

    std::vector<Color32> patch(6);
    for (int k = 0; k < 6; ++k) patch[size_t(k)] = {uint8_t(200 + k), 0, 0, 255};
    ASSERT_TRUE(tex->SetPixels32(7, 4, 3, 2, patch));
    EXPECT_EQ(tex->GetPixel(7, 4), (Color32{200, 0, 0, 255}));
    // The last patch entry, k = 5, lands at (7 + 5 % 3, 4 + 5 / 3) = (9, 5) and carries red 205.
    EXPECT_EQ(tex->GetPixel(9, 5), (Color32{205, 0, 0, 255}));
    EXPECT_EQ(tex->GetPixel(6, 4), (Color32{6, 4, 6 ^ 4, 255 - 6}));  // neighbour untouched
}

TEST(Texture2D, WrongPixelCountIsAnError) {
    auto tex = Texture2D::Create(4, 4);
    auto log = LogCapture::Start();
    std::vector<Color32> three(3);
    EXPECT_FALSE(tex->SetPixels32(0, 0, 2, 2, three));
    EXPECT_FALSE(tex->SetPixels32(three));
    // A buffer that is too long is refused as well: 5 entries for a block of 4. The two writes
    // above fail for being too short, 3 against 4 and 3 against 16.
    std::vector<Color32> out(5);
    EXPECT_FALSE(tex->GetPixels32(0, 0, 2, 2, out));
    EXPECT_EQ(log->count(LogType::Error), 3u);
}

TEST(Texture2D, SinglePixelsOutsideReadClearAndAreNotWritten) {
    auto tex = Texture2D::Create(4, 4);
    // A colour other than clear, so that reading the nearest edge pixel instead of returning clear
    // would be noticed.
    tex->Clear({9, 9, 9, 9});
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
        EXPECT_EQ(tex->GetPixel(x, y), (Color32{0, 0, 0, 0}));
        EXPECT_FALSE(tex->SetPixel(x, y, {1, 1, 1, 1}));
    }
}

TEST(Texture2D, CopyPixelsBetweenAndWithinTextures) {
    auto page = Texture2D::Create(64, 64);
    auto icon = Gradient(5, 7);
    ASSERT_TRUE(page->CopyPixels(*icon, 0, 0, 5, 7, 30, 40));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(page->GetPixel(30 + x, 40 + y), icon->GetPixel(x, y));
    // The pixel just left of the pasted icon keeps the clear colour a new texture starts with.
    EXPECT_EQ(page->GetPixel(29, 40), (Color32{0, 0, 0, 0}));

    // Overlapping copy inside one texture, both directions.
    auto self = Gradient(8, 8);
    const auto original = self->GetPixels32();
    // Rows 0 to 5 move up to rows 2 to 7, so rows 2 to 5 are both source and target. Copying them
    // in ascending order would read row 2 after it was overwritten, and row 4 would end up with
    // the content of row 0.
    ASSERT_TRUE(self->CopyPixels(*self, 0, 0, 8, 6, 0, 2));
    for (int y = 2; y < 8; ++y) EXPECT_EQ(self->GetPixel(3, y), original[size_t((y - 2) * 8 + 3)]) << y;
    auto down = Gradient(8, 8);
    // The opposite direction, down by two and left by one, where a descending row order would be
    // the wrong one. The saved pixels of the first gradient still serve as the reference, since
    // both textures start out identical.
    ASSERT_TRUE(down->CopyPixels(*down, 1, 2, 7, 6, 0, 0));
    for (int y = 0; y < 6; ++y) EXPECT_EQ(down->GetPixel(0, y), original[size_t((y + 2) * 8 + 1)]) << y;
}

TEST(Texture2D, ClearFillsEveryPixel) {
    // The first two colours consist of four equal bytes and the third does not, so a fill that
    // merely repeated one byte would fail on the third.
    for (Color32 c : {Color32{0, 0, 0, 0}, Color32{7, 7, 7, 7}, Color32{1, 2, 3, 4}}) {
        auto tex = Texture2D::Create(37, 23);  // odd size: the fill's doubling does not end on a power of two
        // Uploading first makes the final check meaningful: a new texture already counts as
        // changed, so only after Apply does the flag show that Clear set it.
        tex->Apply();
        tex->Clear(c);
        const auto px = tex->GetPixels32();
        EXPECT_EQ(std::count(px.begin(), px.end(), c), 37 * 23);
        EXPECT_TRUE(tex->hasUnappliedChanges());
    }
}

TEST(Texture2D, ApplyMarksUploads) {
    auto tex = Texture2D::Create(8, 8, TextureFormat::RGBA32, true);
    EXPECT_TRUE(tex->hasUnappliedChanges());  // never uploaded
    EXPECT_EQ(tex->uploadCount(), 0u);
    tex->Apply();
    EXPECT_FALSE(tex->hasUnappliedChanges());
    EXPECT_EQ(tex->uploadCount(), 1u);

    EXPECT_FALSE(tex->SetPixel(8, 0, {1, 1, 1, 1}));
    EXPECT_FALSE(tex->hasUnappliedChanges()) << "a refused write changes nothing";
    tex->SetPixel(1, 1, {1, 1, 1, 1});
    EXPECT_TRUE(tex->hasUnappliedChanges());
    tex->Apply();
    tex->Apply();
    // Apply counts an upload even when nothing has changed since the last one: one from above plus
    // two in a row make three.
    EXPECT_EQ(tex->uploadCount(), 3u);
    // The levels of an 8 x 8 texture are 8, 4, 2 and 1 pixels wide.
    EXPECT_EQ(tex->mipmapCount(), 4);
}

TEST(Texture2D, NotReadableAfterDroppingTheProcessorCopy) {
    auto tex = Gradient(4, 4);
    // The second argument gives up the copy in main memory, after which reading, encoding and a
    // content-keeping resize have nothing to work from.
    tex->Apply(false, true);
    EXPECT_FALSE(tex->isReadable());
    EXPECT_TRUE(tex->GetRawTextureData().empty());
    auto log = LogCapture::Start();
    EXPECT_TRUE(tex->GetPixels32().empty());
    EXPECT_TRUE(tex->EncodeToPNG().empty());
    EXPECT_FALSE(tex->Resize(8, 8, true));
    EXPECT_TRUE(log->contains(LogType::Error, "texture 'gradient' is not readable"));
    // Reinitialising without keeping content makes it readable again.
    EXPECT_TRUE(tex->Resize(8, 8));
    EXPECT_TRUE(tex->isReadable());
}

TEST(Texture2D, ResizeKeepsContentAtTheSameCoordinates) {
    auto tex = Gradient(256, 256);
    tex->Apply();
    // Growing changes the row length, so pixels have to be moved and not just followed by new
    // memory: (17, 200) goes from index 200 * 256 + 17 = 51217 to 200 * 512 + 17 = 102417.
    ASSERT_TRUE(tex->Resize(512, 384, true));
    EXPECT_EQ(tex->width(), 512);
    EXPECT_EQ(tex->height(), 384);
    EXPECT_TRUE(tex->hasUnappliedChanges());
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {17, 200}})
        EXPECT_EQ(tex->GetPixel(x, y), (Color32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)}));
    // Points in the added area, to the right, above and in the far corner, read as clear.
    for (auto [x, y] : {std::pair{256, 0}, {0, 256}, {511, 383}}) EXPECT_EQ(tex->GetPixel(x, y), (Color32{0, 0, 0, 0}));

    ASSERT_TRUE(tex->Resize(100, 50, true));  // shrinking keeps the overlap
    EXPECT_EQ(tex->GetPixel(99, 49), (Color32{99, 49, 99 ^ 49, 255 - 99}));

    // Without the keep argument the old content is dropped entirely, even where the old and new
    // areas overlap.
    ASSERT_TRUE(tex->Resize(64, 64));
    const auto px = tex->GetPixels32();
    EXPECT_EQ(std::count(px.begin(), px.end(), Color32{0, 0, 0, 0}), 64 * 64);
}

TEST(Texture2D, InvalidSizesAreRefused) {
    auto tex = Gradient(4, 4);
    auto log = LogCapture::Start();
    // A refused resize has to leave both the size and the pixels alone; (3, 3) of the gradient is
    // {3, 3, 0, 252}.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {Texture2D::kMaxSize + 1, 4}}) {
        EXPECT_FALSE(tex->Resize(w, h));
        EXPECT_EQ(tex->width(), 4);
        EXPECT_EQ(tex->GetPixel(3, 3), (Color32{3, 3, 0, 252}));
    }
    // Create still returns a texture for bad sizes, raising each side to 1. It accounts for two of
    // the five errors counted below, the refused resizes for the other three.
    auto clamped = Texture2D::Create(0, -5);
    EXPECT_EQ(clamped->width(), 1);
    EXPECT_EQ(clamped->height(), 1);
    EXPECT_EQ(log->count(LogType::Error), 5u);
}

// --- PNG

// Reads a PNG with libpng directly: rows top first, RGBA.
std::vector<Color32> ReadTopDown(const std::vector<uint8_t>& png, int& w, int& h) {
    png_image image;
    // libpng's simplified reader requires the struct to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    w = int(image.width);
    h = int(image.height);
    std::vector<Color32> out(size_t(w) * size_t(h));
    // A row stride of 0 means tightly packed rows, top row first. The pixels are written straight
    // into the vector, which relies on Color32 being four bytes in RGBA order.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.data(), 0, nullptr));
    return out;
}

TEST(Texture2D, PngRoundTripKeepsPixelsAndOrientation) {
    // A fixed seed gives the same noise in each run. Alpha varies too, so a codec path that
    // premultiplied colours would not reproduce the pixels.
    std::mt19937 rng(3);
    auto tex = Texture2D::Create(33, 17, TextureFormat::RGBA32, false, "noise");
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) tex->SetPixel(x, y, {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
    const std::vector<uint8_t> png = tex->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);

    std::string error;
    auto back = Texture2D::DecodePNG(png, "back", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 33);
    EXPECT_EQ(back->height(), 17);
    EXPECT_EQ(back->name(), "back");
    EXPECT_EQ(back->GetPixels32(), tex->GetPixels32());

    // The file's first row is the texture's top row.
    int w = 0, h = 0;
    const auto topDown = ReadTopDown(png, w, h);
    // With 17 rows the top one is y = 16. In the file's order, index 16 * 33 + 5 is the sixth
    // pixel of the last row, which is (5, 0) in the texture.
    EXPECT_EQ(topDown[0], tex->GetPixel(0, 16));
    EXPECT_EQ(topDown[size_t(16 * 33 + 5)], tex->GetPixel(5, 0));
}

TEST(Texture2D, EveryColourTypeDecodesToRgba) {
    using test::PngImage;
    struct Case {
        const char* what;
        // The images are one row of two pixels, so orientation plays no part here.
        PngImage image;
        // Expected pixel of the file's top-left and the one to its right.
        Color32 first, second;
    };
    // Sub-byte samples are packed from the high bits: 0x40 is 01 followed by zeros, so the 1-bit
    // pixels are black, then white, and 0x01 holds the 4-bit indices 0 and 1. Samples of 16 bits
    // reduce to 8, 0x8000 to 128. Palette entries beyond the end of the transparency list are
    // opaque, which is why index 1 of the 4-bit case has alpha 255.
    const Case cases[] = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {{10, 250}}, {}, {}}, {10, 10, 10, 255}, {250, 250, 250, 255}},
        {"grey 1-bit", {2, 1, PNG_COLOR_TYPE_GRAY, 1, {{0x40}}, {}, {}}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"grey 16", {2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x80, 0x00, 0xFF, 0xFF}}, {}, {}}, {128, 128, 128, 255}, {255, 255, 255, 255}},
        {"grey + alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{30, 0, 60, 128}}, {}, {}}, {30, 30, 30, 0}, {60, 60, 60, 128}},
        {"palette with transparency",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{1, 0}}, {255, 0, 0, 0, 0, 255}, {255, 77}},
         {0, 0, 255, 77}, {255, 0, 0, 255}},
        {"palette 4-bit, partly transparent",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x01}}, {9, 8, 7, 1, 2, 3}, {0}},
         {9, 8, 7, 0}, {1, 2, 3, 255}},
        {"rgb 8", {2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}, {}, {}}, {1, 2, 3, 255}, {4, 5, 6, 255}},
        {"rgba 16",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0x10, 0, 0x20, 0, 0x30, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}}, {}, {}},
         {16, 32, 48, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto png = test::WritePng(c.image);
        std::string error;
        auto tex = Texture2D::DecodePNG(png, c.what, &error);
        ASSERT_TRUE(tex) << error;
        EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
        EXPECT_EQ(tex->GetPixel(0, 0), c.first);
        EXPECT_EQ(tex->GetPixel(1, 0), c.second);
    }
}

TEST(Texture2D, DamagedPngIsAnErrorWithAMessage) {
    auto good = Gradient(20, 20)->EncodeToPNG();
    ASSERT_GT(good.size(), 60u);
    // IHDR type sits at byte 12; width at 16.
    auto huge = good;
    // The width is stored big-endian. The header checksum is recomputed afterwards, because
    // otherwise the file would be rejected for that mismatch and the size check would never be
    // reached.
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // 65536 wide
    test::FixChunkCrc(huge, 12);
    auto badCrc = good;
    // Counted from the end, a PNG closes with a 12-byte IEND chunk preceded by the 4-byte IDAT
    // checksum, so 20 bytes back is still IDAT data.
    badCrc[good.size() - 20] ^= 0xFF;  // inside IDAT, CRC now wrong
    auto zeroWidth = good;
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    test::FixChunkCrc(zeroWidth, 12);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The wording depends on how far decoding gets. Cuts at 8 and 20 bytes leave no complete
    // header and are "not a readable PNG"; a cut at half the file leaves the header intact and
    // fails later, as "damaged PNG".
    const std::vector<Case> cases = {
        {"empty", {}, "no data"},
        {"not a PNG", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a readable PNG"},
        {"signature only", {good.begin(), good.begin() + 8}, "not a readable PNG"},
        {"cut inside the header", {good.begin(), good.begin() + 20}, "not a readable PNG"},
        {"cut inside the pixel data", {good.begin(), good.begin() + long(good.size() / 2)}, "damaged PNG"},
        {"corrupted pixel data", badCrc, "damaged PNG"},
        {"width too large", huge, "is outside the decode limits"},
        {"zero width", zeroWidth, "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(Texture2D::DecodePNG(c.bytes, "broken", &error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("'broken'"), std::string::npos) << error;
    }

    // Without an error string the failure is logged; a failed LoadImage keeps the old pixels.
    auto log = LogCapture::Start();
    // No error string is passed here, so the message has to go to the log.
    EXPECT_EQ(Texture2D::DecodePNG(badCrc, "logged"), nullptr);
    EXPECT_TRUE(log->contains(LogType::Error, "'logged': damaged PNG"));
    auto tex = Gradient(3, 3);
    EXPECT_FALSE(tex->LoadImage(badCrc));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->GetPixel(2, 2), (Color32{2, 2, 0, 253}));
}

// A small file whose header claims a huge image must be refused from the header alone, before
// any pixel memory is taken: that is what keeps a 33 KB download from costing a gigabyte.
TEST(Texture2D, DecodeLimitsAreCheckedFromTheHeader) {
    const auto good = Gradient(20, 20)->EncodeToPNG();
    // Rewrites only the size in the header, width at byte 16 and height at byte 20, most
    // significant byte first: 4096 becomes 00 00 10 00. The pixel data remains that of a 20 x 20
    // image, so accepted claims are only given to ReadPNGSize and never decoded.
    auto claiming = [&](uint32_t w, uint32_t h) {
        auto png = good;
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = uint8_t(w >> (24 - 8 * i));
            png[20 + i] = uint8_t(h >> (24 - 8 * i));
        }
        test::FixChunkCrc(png, 12);
        return png;
    };
    const int side = Texture2D::kMaxDecodedSide;
    struct Case {
        uint32_t w, h;
        bool accepted;
    };
    // The side limit and the pixel limit are probed separately: side + 1 by 1 has few pixels but
    // is too wide, while one row above the pixel limit fails on area. 16384 x 16384 would need
    // 2^28 pixels of four bytes, a full gigabyte.
    const Case cases[] = {
        {20, 20, true},
        {4096, 4096, true},
        {uint32_t(side), uint32_t(Texture2D::kMaxDecodedPixels / side), true},  // exactly the pixel limit
        {uint32_t(side), uint32_t(Texture2D::kMaxDecodedPixels / side) + 1, false},
        {uint32_t(side) + 1, 1, false},
        {1, uint32_t(side) + 1, false},
        {16384, 16384, false},
        {65536, 65536, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto png = claiming(c.w, c.h);
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(Texture2D::ReadPNGSize(png, &w, &h, &error), c.accepted) << error;
        if (c.accepted) {
            EXPECT_EQ(w, int(c.w));
            EXPECT_EQ(h, int(c.h));
        } else {
            EXPECT_NE(error.find("outside the decode limits"), std::string::npos) << error;
            std::string decodeError;
            // Decoding has to refuse for the same reason as the size query, and also name the
            // texture.
            EXPECT_EQ(Texture2D::DecodePNG(png, "ui_big.png", &decodeError), nullptr);
            EXPECT_NE(decodeError.find("'ui_big.png'"), std::string::npos) << decodeError;
            EXPECT_NE(decodeError.find("outside the decode limits"), std::string::npos) << decodeError;
        }
    }
    std::string error;
    EXPECT_FALSE(Texture2D::ReadPNGSize({}, nullptr, nullptr, &error));
    // Twelve bytes hold the signature and the length of the first chunk, but not its type or the
    // image size. Both output pointers are null in these failing calls.
    EXPECT_FALSE(Texture2D::ReadPNGSize(std::vector<uint8_t>(good.begin(), good.begin() + 12), nullptr, nullptr, &error));
    EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
}

TEST(Texture2D, RandomlyCorruptedPngsDecodeOrFailCleanly) {
    // Bit flips and cuts anywhere in the file: each decode either succeeds with the header's size
    // or reports an error; none may crash or read out of bounds (run under the sanitizers too).
    const auto good = Gradient(12, 9)->EncodeToPNG();
    std::mt19937 rng(11);
    int failures = 0;
    for (int i = 0; i < 400; ++i) {
        auto bytes = good;
        // One file in four is cut, to a length from 0 up to one byte short of the whole; the flip
        // loop skips a file that was cut to nothing, since there is no index to pick.
        if (i % 4 == 0) bytes.resize(rng() % bytes.size());
        for (int flips = 1 + int(rng() % 3); flips > 0 && !bytes.empty(); --flips)
            bytes[rng() % bytes.size()] ^= uint8_t(1u << (rng() % 8));
        std::string error;
        auto tex = Texture2D::DecodePNG(bytes, "fuzz", &error);
        if (tex) {
            // Whatever size the header ends up claiming, the buffer must hold four bytes for each
            // of its pixels.
            EXPECT_EQ(size_t(tex->width()) * size_t(tex->height()) * 4, tex->GetRawTextureData().size());
        } else {
            ++failures;
            EXPECT_FALSE(error.empty());
        }
    }
    // Guards against a loop that proves nothing: 100 of the 400 files are cut, so more than those
    // must have failed.
    EXPECT_GT(failures, 100);
}

TEST(Texture2D, TexturesAreEngineObjects) {
    // Compared at the end as a difference, since other objects may be alive already.
    const size_t live = Object::LiveCount();
    {
        auto tex = Texture2D::Create(2, 2, TextureFormat::RGBA32, false, "t");
        EXPECT_EQ(tex->typeName(), "Texture2D");
        EXPECT_EQ(Object::FindByInstanceId(tex->GetInstanceID()), tex.get());
        Handle<Texture2D> weak(tex.get());
        // Destroying the object empties the handle and releases the pixels at once, although the
        // shared pointer still keeps the C++ object in memory for the calls below.
        Object::DestroyImmediate(tex.get());
        EXPECT_FALSE(weak);
        EXPECT_TRUE(tex->GetRawTextureData().empty());
    }
    { auto other = Texture2D::Create(2, 2); }
    // Holds for both ways out: the first texture was destroyed explicitly and must not be counted
    // off twice, the second only lost its last owner.
    EXPECT_EQ(Object::LiveCount(), live);
}

}  // namespace
}  // namespace bv
