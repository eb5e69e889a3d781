/*
 * Generates single-colour PNGs inside a copy of the sample game, describes two atlases over them,
 * builds the game with the tool and loads the resulting bundle through the engine. One atlas lists
 * its sprites and sets a small page size and padding; the other names only the folder and relies
 * on the defaults. The sources table serves both as the input and as the expected sizes and
 * colours, so a new row is tested without further code.
 */
#include <gtest/gtest.h>

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleService.h"
#include "engine/render/SpriteAtlas.h"
#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

struct Source {
    const char* file;
    int w, h;
    Color32 colour;
};

void WritePng(const fs::path& file, const Source& s) {
    auto t = Texture2D::Create(s.w, s.h);
    t->Clear(s.colour);
    auto png = t->EncodeToPNG();
    test::WriteFile(file, std::string(png.begin(), png.end()));
}

bool Overlap(const Rect& a, const Rect& b, float gap) {
    // True when the rectangles are nearer than gap on both axes. With gap 2, a rectangle spanning
    // x 0 to 40 conflicts with one starting at 41 (41 < 42) but not with one starting at 42,
    // whatever their y.
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap && b.y < a.y + a.height + gap;
}

// Sizes chosen so that a 64-pixel page cannot hold them all: the packer must open a second page.
TEST(BvpackSpriteAtlas, PngsArePackedApartWithTheirPixelsAndSidecar) {
    // The alpha of 128 on dot.png makes the pixel comparison cover partial transparency too.
    const Source sources[] = {
        {"big.png", 40, 30, {255, 0, 0, 255}},  {"wide.png", 50, 10, {0, 255, 0, 255}},
        {"tall.png", 12, 44, {0, 0, 255, 255}}, {"dot.png", 3, 3, {255, 255, 0, 128}},
        {"mid.png", 20, 20, {0, 255, 255, 255}},
    };
    test::TempDir dir;
    fs::path game = dir / "game";
    test::CopySampleGame(game);
    nlohmann::json listed = nlohmann::json::array();
    for (const Source& s : sources) {
        WritePng(game / "ResourcesDynamic/Art/Src" / s.file, s);
        listed.push_back(std::string("ResourcesDynamic/Art/Src/") + s.file);
    }
    test::WriteFile(game / "ResourcesDynamic/Art/Src/dot.png.json", R"({"pivot": [0, 1], "pixelsPerUnit": 10})");
    test::WriteFile(game / "ResourcesDynamic/Art/Atlas/ui.spriteatlas",
                    nlohmann::json{{"sprites", listed}, {"padding", 2}, {"maxSize", 64}}.dump());
    test::WriteFile(game / "ResourcesDynamic/Art/Atlas/all.spriteatlas", R"({"folder": "ResourcesDynamic/Art/Src"})");
    auto r = test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;

    RegisterDefaultAssetLoaders();
    auto bundle = AssetBundle::LoadFromFile((dir / "out/patch/Android/41/resourcesdynamic_art_atlas.unity3d").string(),
                                            "resourcesdynamic_art_atlas.unity3d");
    auto atlas = bundle->LoadAsset<SpriteAtlas>("ui.spriteatlas");
    ASSERT_TRUE(atlas);
    EXPECT_GE(atlas->textures().size(), 2u) << "a 64-pixel page cannot hold them all";
    std::vector<std::shared_ptr<Sprite>> placed;
    for (const Source& s : sources) {
        auto sprite = atlas->GetSprite(s.file);
        ASSERT_TRUE(sprite) << s.file;
        const Rect rc = sprite->rect();
        // Exact sizes rule out rotation and trimming: wide.png may not come back as 10 by 50.
        EXPECT_EQ(rc.width, s.w) << s.file;
        EXPECT_EQ(rc.height, s.h) << s.file;
        EXPECT_LE(sprite->texture()->width(), 64) << s.file;
        // The assertion is fatal, so a misplaced sprite stops at its first bad pixel instead of
        // reporting up to 1200 for big.png.
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(sprite->texture()->GetPixel(int(rc.x) + x, int(rc.y) + y), s.colour) << s.file << " at " << x << "," << y;
        // Only sprites on the same page are compared, since equal coordinates on different pages
        // are no conflict. Checking against those already placed covers each pair once, ten pairs
        // for five sprites.
        for (const auto& other : placed) {
            if (other->texture() == sprite->texture()) {
                EXPECT_FALSE(Overlap(rc, other->rect(), 2)) << s.file << " within padding of " << other->name();
            }
        }
        placed.push_back(sprite);
    }
    auto dot = atlas->GetSprite("dot.png");
    EXPECT_EQ(dot->normalizedPivot(), (Vector2{0, 1}));
    EXPECT_EQ(dot->pixelsPerUnit(), 10);
    // big.png has no sidecar, so it must keep the default of 100 and not pick up dot.png's 10.
    EXPECT_EQ(atlas->GetSprite("big.png")->pixelsPerUnit(), 100);

    auto all = bundle->LoadAsset<SpriteAtlas>("all.spriteatlas");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->textures().size(), 1u) << "the default 2048 page holds the whole folder";
    for (const Source& s : sources) EXPECT_TRUE(all->HasSprite(s.file)) << s.file;
}

}  // namespace
}  // namespace bv
