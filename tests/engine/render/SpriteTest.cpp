/*
 * Checks sprites, which mark a rectangle on a shared texture, and the atlas that finds them by
 * name. A sprite is created from a texture, then named, then added to an atlas; a failure at any
 * step is reported by a null or false result. One test combines texture page, packer and sprites
 * to show that pixel rectangles stay fixed while texture coordinates follow the page's current
 * size. The last one counts live objects to show that atlas, sprites and texture are released
 * together.
 */
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "engine/render/MaxRectsBinPack.h"
#include "engine/render/SpriteAtlas.h"

namespace bv {
namespace {

// A failed Create is passed on as null, so the caller's Add then fails instead of the naming step
// crashing.
std::shared_ptr<Sprite> Named(std::shared_ptr<Texture2D> tex, Rect r, std::string name) {
    auto s = Sprite::Create(std::move(tex), r, {0.5f, 0.5f});
    if (s) s->setName(std::move(name));
    return s;
}

TEST(Sprite, CreateKeepsRectPivotAndScale) {
    auto tex = Texture2D::Create(256, 128);
    auto sprite = Sprite::Create(tex, {16, 32, 64, 48}, {0.25f, 1.0f}, 50.0f, {1, 2, 3, 4});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->typeName(), "Sprite");
    EXPECT_EQ(sprite->texture(), tex);
    EXPECT_EQ(sprite->rect(), (Rect{16, 32, 64, 48}));
    EXPECT_EQ(sprite->textureRect(), sprite->rect());
    // The pivot is in pixels from the rectangle's own corner, not the texture's: 0.25 * 64 = 16
    // and 1.0 * 48 = 48.
    EXPECT_EQ(sprite->pivot(), (Vector2{16, 48}));
    EXPECT_EQ(sprite->normalizedPivot(), (Vector2{0.25f, 1.0f}));
    EXPECT_EQ(sprite->border(), (Vector4{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(sprite->pixelsPerUnit(), 50.0f);
    // Size in units is pixels divided by pixelsPerUnit: 64 / 50 = 1.28 and 48 / 50 = 0.96.
    EXPECT_EQ(sprite->boundsSize(), (Vector2{1.28f, 0.96f}));
    EXPECT_EQ(Sprite::Create(tex, {0, 0, 256, 128}, {0.5f, 0.5f})->pixelsPerUnit(), 100.0f);
}

TEST(Sprite, InvalidInputIsRefusedWithAReason) {
    auto tex = Texture2D::Create(64, 64, TextureFormat::RGBA32, false, "page");
    // Every ordered comparison with NaN is false, so a check written as "refuse if outside" would
    // let it through. The NaN cases below guard against that.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::shared_ptr<Texture2D> texture;
        Rect rect;
        float ppu;
        const char* message;
    };
    // The edge cases are close to the limit: 60 + 8 = 68 and 57 + 8 = 65 both pass the 64-pixel
    // side, the second by one pixel.
    const Case cases[] = {
        {"no texture", nullptr, {0, 0, 8, 8}, 100, "no texture"},
        {"past the right edge", tex, {60, 0, 8, 8}, 100, "is outside texture 'page' of 64 x 64"},
        {"past the top edge", tex, {0, 57, 8, 8}, 100, "is outside texture"},
        {"negative origin", tex, {-1, 0, 8, 8}, 100, "is outside texture"},
        {"empty rect", tex, {0, 0, 0, 8}, 100, "is outside texture"},
        {"not a number", tex, {nan, 0, 8, 8}, 100, "is outside texture"},
        {"zero pixels per unit", tex, {0, 0, 8, 8}, 0, "pixelsPerUnit must be above 0"},
        {"NaN pixels per unit", tex, {0, 0, 8, 8}, nan, "pixelsPerUnit must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        auto log = LogCapture::Start();
        EXPECT_EQ(Sprite::Create(c.texture, c.rect, {0.5f, 0.5f}, c.ppu), nullptr);
        EXPECT_TRUE(log->contains(LogType::Error, c.message));
    }
}

TEST(Sprite, UvFollowsAPageThatGrows) {
    // The runtime atlas: four sprites on a 256 page, which then doubles; the sprites keep their
    // pixel rects and their texture coordinates halve.
    auto page = Texture2D::Create(256, 256);
    MaxRectsBinPack bin(256, 256);
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 4; ++i) {
        const RectInt r = bin.Insert(128, 128);
        auto icon = Texture2D::Create(128, 128);
        // Reds of 10, 20, 30 and 40 tell the icons apart when the pixels are read back after the
        // page has grown.
        icon->Clear({uint8_t(10 * (i + 1)), 0, 0, 255});
        ASSERT_TRUE(page->CopyPixels(*icon, 0, 0, 128, 128, r.x, r.y));
        sprites.push_back(Sprite::Create(page, {float(r.x), float(r.y), 128, 128}, {0.5f, 0.5f}));
    }
    EXPECT_EQ(sprites[3]->uvRect(), (Rect{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(bin.Insert(128, 128), RectInt{});

    // The texture and the packer know nothing of each other, so both must be resized, and to the
    // same size, or new placements would not match the page.
    ASSERT_TRUE(page->Resize(512, 512, true));
    ASSERT_TRUE(bin.ResetSize(512, 512));
    EXPECT_EQ(bin.Insert(128, 128), (RectInt{0, 256, 128, 128}));
    for (int i = 0; i < 4; ++i) {
        const Rect r = sprites[size_t(i)]->rect();
        EXPECT_EQ(page->GetPixel(int(r.x) + 5, int(r.y) + 5), (Color32{uint8_t(10 * (i + 1)), 0, 0, 255})) << i;
    }
    // The fourth sprite still starts at pixel 128, but 128 / 512 is 0.25 where 128 / 256 was 0.5.
    // Existing sprites need no update because the coordinates come from the current texture size.
    EXPECT_EQ(sprites[3]->uvRect(), (Rect{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST(SpriteAtlas, LooksUpSpritesByExactName) {
    auto a = Texture2D::Create(64, 64);
    auto b = Texture2D::Create(32, 32);
    auto atlas = SpriteAtlas::Create("Icons");
    EXPECT_EQ(atlas->typeName(), "SpriteAtlas");
    ASSERT_TRUE(atlas->Add(Named(a, {0, 0, 32, 32}, "gold.png")));
    ASSERT_TRUE(atlas->Add(Named(b, {0, 0, 16, 16}, "gem.png")));
    ASSERT_TRUE(atlas->Add(Named(a, {32, 0, 32, 32}, "coin.png")));

    EXPECT_EQ(atlas->spriteCount(), 3);
    EXPECT_EQ(atlas->GetSprite("gem.png")->texture(), b);
    EXPECT_EQ(atlas->GetSprite("coin.png")->rect(), (Rect{32, 0, 32, 32}));
    EXPECT_EQ(atlas->GetSprite("gold.png"), atlas->GetSprite("gold.png"));
    // The extension is part of the name and case counts, so neither of these two finds "gold.png".
    EXPECT_EQ(atlas->GetSprite("gold"), nullptr);
    EXPECT_EQ(atlas->GetSprite("GOLD.png"), nullptr);
    ASSERT_EQ(atlas->GetSprites().size(), 3u);
    EXPECT_EQ(atlas->GetSprites()[2]->name(), "coin.png");
    // Texture a serves two sprites but is listed once, and the order is that of first use.
    EXPECT_EQ(atlas->textures(), (std::vector<std::shared_ptr<Texture2D>>{a, b}));
}

TEST(SpriteAtlas, RefusesNullUnnamedAndDuplicateSprites) {
    auto tex = Texture2D::Create(16, 16);
    auto atlas = SpriteAtlas::Create("Cards");
    ASSERT_TRUE(atlas->Add(Named(tex, {0, 0, 8, 8}, "ace")));
    auto log = LogCapture::Start();
    EXPECT_FALSE(atlas->Add(nullptr));
    EXPECT_FALSE(atlas->Add(Sprite::Create(tex, {0, 0, 8, 8}, {0.5f, 0.5f})));
    // The rectangle differs from the first sprite's, so the last check can tell that the original
    // "ace" was kept and not replaced.
    EXPECT_FALSE(atlas->Add(Named(tex, {8, 8, 8, 8}, "ace")));
    EXPECT_TRUE(log->contains(LogType::Error, "atlas 'Cards' already has a sprite named 'ace'"));
    EXPECT_EQ(atlas->spriteCount(), 1);
    EXPECT_EQ(atlas->GetSprite("ace")->rect(), (Rect{0, 0, 8, 8}));
}

TEST(SpriteAtlas, ReleasingTheAtlasFreesEverything) {
    // Counted relative to a starting value, as other objects may already be alive.
    const size_t live = Object::LiveCount();
    {
        auto tex = Texture2D::Create(16, 16);
        auto atlas = SpriteAtlas::Create("head");
        atlas->Add(Named(tex, {0, 0, 8, 8}, "a"));
        atlas->Add(Named(tex, {8, 0, 8, 8}, "b"));
        // The four are the texture, the atlas and two sprites. If they held each other in a cycle
        // of shared pointers, the count would not fall back after the scope.
        EXPECT_EQ(Object::LiveCount(), live + 4);
    }
    EXPECT_EQ(Object::LiveCount(), live);
}

}  // namespace
}  // namespace bv
