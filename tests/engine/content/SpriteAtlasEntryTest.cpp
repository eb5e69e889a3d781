/*
 * Encodes sprite atlas entries from a JSON header and PNG pages, packs them into a bundle and
 * checks what the SpriteAtlas loader makes of them. Good entries have to give sprites that share
 * one texture per page and keep their header fields. Damaged or oversized ones have to give null
 * and log a reason. There is no engine fixture, so BundleOf registers the loaders itself before
 * the bundle is opened, and the log is captured per case.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleService.h"
#include "engine/content/PackageWriter.h"
#include "engine/content/SpriteAtlasEntry.h"
#include "engine/core/Log.h"
#include "engine/io/MemoryStream.h"

namespace bv {
namespace {

// A page whose left half is red and right half blue, so a wrong rect or a flipped page shows.
std::vector<uint8_t> TwoColourPage(int side) {
    auto page = Texture2D::Create(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) page->SetPixel(x, y, x < side / 2 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
    return page->EncodeToPNG();
}

std::string AsString(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

std::shared_ptr<AssetBundle> BundleOf(const std::vector<PackageSource>& entries) {
    RegisterDefaultAssetLoaders();
    return AssetBundle::LoadFromStream(std::make_shared<MemoryStream>(BuildPackage(entries), false), "atlas.unity3d");
}

TEST(SpriteAtlasEntryTest, SpritesShareTheirPageAndKeepRectPivotAndScale) {
    // red.png leaves out pivot, pixelsPerUnit and border so that the defaults apply; blue.png sets
    // them. other.png sits on the second page to prove that textures are split by page.
    nlohmann::json header = {{"sprites",
                              {{{"name", "red.png"}, {"page", 0}, {"rect", {0, 0, 8, 16}}},
                               {{"name", "blue.png"}, {"page", 0}, {"rect", {8, 4, 8, 8}}, {"pivot", {0, 1}}, {"pixelsPerUnit", 32},
                                {"border", {1, 2, 3, 4}}},
                               {{"name", "other.png"}, {"page", 1}, {"rect", {0, 0, 4, 4}}}}}};
    auto bundle = BundleOf({{"Icons.spriteatlas", "SpriteAtlas",
                             AsString(EncodeSpriteAtlasEntry(header, {TwoColourPage(16), TwoColourPage(4)})), Compression::Zstd}});
    auto atlas = bundle->LoadAsset<SpriteAtlas>("Icons.spriteatlas");
    ASSERT_TRUE(atlas);
    auto red = atlas->GetSprite("red.png"), blue = atlas->GetSprite("blue.png"), other = atlas->GetSprite("other.png");
    ASSERT_TRUE(red && blue && other);
    EXPECT_EQ(red->texture(), blue->texture()) << "one page, one texture";
    EXPECT_NE(red->texture(), other->texture());
    EXPECT_EQ(atlas->textures().size(), 2u);
    EXPECT_EQ(blue->rect().x, 8);
    EXPECT_EQ(blue->rect().y, 4);
    EXPECT_EQ(blue->normalizedPivot().y, 1);
    EXPECT_EQ(blue->pixelsPerUnit(), 32);
    EXPECT_EQ(blue->border().w, 4);
    EXPECT_EQ(red->normalizedPivot().x, 0.5f) << "default pivot";
    EXPECT_EQ(red->pixelsPerUnit(), 100);
    // Column 7 is the last red one on a 16-pixel page, since blue begins at 16 / 2 = 8, so
    // sampling one column too far right shows here.
    EXPECT_EQ(red->texture()->GetPixel(int(red->rect().x) + 7, 15), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(blue->texture()->GetPixel(int(blue->rect().x), int(blue->rect().y)), (Color32{0, 0, 255, 255}));
}

TEST(SpriteAtlasEntryTest, DamagedEntriesGiveNullAndTheReason) {
    auto page = TwoColourPage(4);
    auto entry = [&](nlohmann::json header) { return AsString(EncodeSpriteAtlasEntry(std::move(header), {page})); };
    // Builds a header with one valid 2 x 2 sprite, then overwrites the fields a case wants to
    // spoil, so the named field is the single fault.
    auto sprite = [](nlohmann::json fields) {
        nlohmann::json s = {{"name", "a.png"}, {"page", 0}, {"rect", {0, 0, 2, 2}}};
        // sprite({}) passes a JSON null rather than an empty object, and update() throws on a
        // null.
        if (fields.is_object()) s.update(fields);
        return nlohmann::json{{"sprites", {s}}};
    };
    std::string good = entry(sprite({}));
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The shared page is 4 x 4 and stands alone in its entry, so index 1 is out of range, and the
    // rect at 2 with size 4 ends at 6, beyond the edge. Cutting 5 bytes from good makes the page
    // run past the end of the entry.
    const Case cases[] = {
        {"no header end", "{\"pages\": []}", "without its header"},
        {"truncated page", good.substr(0, good.size() - 5), "page 0 lies outside the entry"},
        {"trailing bytes", good + "x", "bytes after the last page"},
        {"page not a png", AsString(EncodeSpriteAtlasEntry(sprite({}), {std::vector<uint8_t>(8, 'x')})), "page 0"},
        {"page index too big", entry(sprite({{"page", 1}})), "index of a page"},
        {"rect outside page", entry(sprite({{"rect", {2, 2, 4, 4}}})), "rect outside its page"},
        {"short rect", entry(sprite({{"rect", {0, 0, 2}}})), "rect needs 4 numbers"},
        {"duplicate name", entry({{"sprites", {sprite({})["sprites"][0], sprite({})["sprites"][0]}}}), "duplicate name"},
    };
    for (const Case& c : cases) {
        auto bundle = BundleOf({{"bad.spriteatlas", "SpriteAtlas", c.bytes}});
        // Starts after the bundle is open, so the captured messages come from loading the asset
        // and not from reading the package.
        auto capture = LogCapture::Start();
        EXPECT_EQ(bundle->LoadAsset("bad.spriteatlas"), nullptr) << c.name;
        EXPECT_TRUE(capture->contains(LogType::Error, c.reason)) << c.name;
    }
}

// A page PNG whose header claims w x h while its data is a 4 x 4 image: small bytes, a huge decode.
std::vector<uint8_t> PageClaiming(uint32_t w, uint32_t h) {
    auto png = TwoColourPage(4);
    // Overwrites the PNG's width at bytes 16 to 19 and height at 20 to 23, most significant byte
    // first: 4097 is stored as 0, 0, 16, 1.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(w >> (24 - 8 * i));
        png[20 + i] = uint8_t(h >> (24 - 8 * i));
    }
    // The IHDR chunk's CRC covers its type and data (bytes 12..28).
    uint32_t crc = uint32_t(::crc32(0, png.data() + 12, 17));
    // Without a matching checksum a decoder could reject the header as corrupt before its size is
    // looked at.
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST(SpriteAtlasEntryTest, PagesBeyondTheAtlasLimitsAreRefusedBeforeDecoding) {
    nlohmann::json sprites = {{"sprites", {{{"name", "a.png"}, {"page", 0}, {"rect", {0, 0, 2, 2}}}}}};
    const auto full = PageClaiming(kMaxAtlasPageSide, kMaxAtlasPageSide);
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> pages;
        const char* reason;
    };
    // A full page is 4096 x 4096 = 16777216 pixels, so four reach the limit of 67108864 exactly
    // and a fifth exceeds it. The 20000 page comes second to show that the message counts pages
    // from zero.
    const Case cases[] = {
        {"page too wide", {PageClaiming(kMaxAtlasPageSide + 1, 16)}, "page 0 is 4097 x 16, larger than the atlas page limit of 4096"},
        {"page beyond the decode limit", {TwoColourPage(4), PageClaiming(20000, 20000)}, "page 1: image of 20000 x 20000 is outside the decode limits"},
        {"too many full pages", {full, full, full, full, full}, "pages hold more than the atlas limit of 67108864 pixels"},
        // Within the limits the claimed size passes and decoding finds the damage.
        {"full pages within the limit", {full, full}, "page 0: Texture2D.LoadImage"},
    };
    for (const Case& c : cases) {
        auto bundle = BundleOf({{"huge.spriteatlas", "SpriteAtlas", AsString(EncodeSpriteAtlasEntry(sprites, c.pages))}});
        auto capture = LogCapture::Start();
        EXPECT_EQ(bundle->LoadAsset("huge.spriteatlas"), nullptr) << c.name;
        EXPECT_TRUE(capture->contains(LogType::Error, "huge.spriteatlas")) << c.name;
        EXPECT_TRUE(capture->contains(LogType::Error, c.reason)) << c.name;
    }
}

}  // namespace
}  // namespace bv
