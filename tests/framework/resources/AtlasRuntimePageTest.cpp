/*
 * Checks the runtime pages onto which loose images are copied: where pixels land, how a page grows
 * and when a new one is opened. A page is a texture in m_DynamicAtlasMap, and its packer sits at
 * the same index in m_DynamicAtlasBpRectMap; the two must agree in size and in the rectangles
 * used. GetSprite asks the packer for a place, draws the image there and returns a sprite on the
 * page. When there is no room, the page doubles up to its largest size, and after that a new page
 * starts. Images that can't go onto a page are handed out as they are.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "tests/framework/resources/AtlasTestFixture.h"

namespace bv::fw::test {
namespace {

// Sprite rectangles are floats but lie on whole pixels here, so the casts lose nothing and the
// result can be compared with the packer's integers.
RectInt RectOf(const Sprite& s) {
    const Rect r = s.rect();
    return {int(r.x), int(r.y), int(r.width), int(r.height)};
}

// Transparent black everywhere outside the given rectangles.
::testing::AssertionResult EmptyOutside(const Texture2D& page, const std::vector<RectInt>& used) {
    // Visits each pixel and stops at the first wrong one. Rectangles are half-open, so {0, 0, 4,
    // 4} covers 0 to 3 both ways, and an empty list demands that the whole page is transparent.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            bool inside = false;
            for (const RectInt& r : used)
                inside |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            if (!inside && !(page.GetPixel(x, y) == Color32(0, 0, 0, 0)))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is not transparent black";
        }
    return ::testing::AssertionSuccess();
}

TEST_F(AtlasTest, SkillsPageGrowsTo512AndKeepsTheFirstFourInPlace) {
    InitNow();
    std::vector<std::shared_ptr<Texture2D>> images;
    std::vector<std::shared_ptr<Sprite>> sprites;
    // Four 128 x 128 images fill the 256 x 256 page exactly, so the fifth can't be placed without
    // growing.
    for (int i = 0; i < 4; ++i) {
        images.push_back(AddImage("Skills", "s" + std::to_string(i) + ".png", 128, 128, i + 1));
        sprites.push_back(m_Atlas->GetSprite("Skills", "s" + std::to_string(i) + ".png"));
        ASSERT_NE(sprites.back(), nullptr);
    }
    ASSERT_EQ(pages("Skills").size(), 1u);
    auto page = pages("Skills")[0];
    EXPECT_EQ(page->width(), 256);
    std::vector<RectInt> before;
    // Taken before the page grows, to prove afterwards that no placed image moved.
    for (auto& s : sprites) before.push_back(RectOf(*s));
    const uint32_t uploadsBefore = page->uploadCount();

    images.push_back(AddImage("Skills", "s4.png", 128, 128, 5));
    sprites.push_back(m_Atlas->GetSprite("Skills", "s4.png"));
    ASSERT_NE(sprites.back(), nullptr);

    ASSERT_EQ(pages("Skills").size(), 1u) << "grown, not a second page";
    // Sprites made earlier refer to this texture, so replacing it with a bigger one would leave
    // them on the old page.
    EXPECT_EQ(pages("Skills")[0], page) << "the same texture object grows";
    EXPECT_EQ(page->width(), 512);
    EXPECT_EQ(page->height(), 512);
    // The packer has to grow with the texture, or it would go on refusing images that now fit.
    EXPECT_EQ(AtlasManager::m_DynamicAtlasBpRectMap["Skills"][0].binWidth(), 512);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RectOf(*sprites[i]), before[i]) << i;
        EXPECT_TRUE(PixelsAt(*page, *images[i], before[i].x, before[i].y)) << i;
        // Sprites made on the small page now address a quarter of their old share of it.
        EXPECT_FLOAT_EQ(sprites[i]->uvRect().width, 0.25f);
    }
    // The old 256 square is full, so the first free place is right above it.
    EXPECT_EQ(RectOf(*sprites[4]), (RectInt{0, 256, 128, 128}));
    EXPECT_EQ(sprites[4]->texture(), page);
    EXPECT_TRUE(PixelsAt(*page, *images[4], 0, 256));
    std::vector<RectInt> used = before;
    used.push_back(RectOf(*sprites[4]));
    // Covers the area added by growing as well, which must come out transparent, not with leftover
    // contents.
    EXPECT_TRUE(EmptyOutside(*page, used));
    EXPECT_GE(page->uploadCount(), uploadsBefore + 2) << "uploaded after growing and after drawing";
    EXPECT_FALSE(page->hasUnappliedChanges());
}

TEST_F(AtlasTest, GrowingAPageMarksEveryImageForRebuildActiveOrNot) {
    InitNow();
    std::vector<Image*> images;
    for (const char* name : {"Shown", "Hidden"}) {
        auto* image = GameObject::CreateUI(name)->AddComponent<Image>();
        images.push_back(image);
    }
    // An inactive image keeps its sprite, and its texture coordinates go stale just the same when
    // the page grows.
    images[1]->gameObject()->SetActive(false);
    for (int i = 0; i < 4; ++i) {
        AddImage("Skills", "s" + std::to_string(i) + ".png", 128, 128, i);
        auto sprite = m_Atlas->GetSprite("Skills", "s" + std::to_string(i) + ".png");
        // The first two sprites go to the two images; the other two just fill the page.
        if (i < 2) images[i]->setSprite(sprite);
    }
    // A frame passes before the counts are read, so marks from setting the sprites belong to the
    // baseline.
    engine().step();
    std::vector<uint32_t> marks;
    for (Image* image : images) marks.push_back(image->verticesDirtyCount());

    // Placing without growing leaves the images alone.
    AddImage("Icons", "small.png", 8, 8, 1);
    m_Atlas->GetSprite("Icons", "small.png");
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i]->verticesDirtyCount(), marks[i]);

    // The fifth 128 image doubles the Skills page from 256 to 512.
    AddImage("Skills", "s4.png", 128, 128, 4);
    m_Atlas->GetSprite("Skills", "s4.png");
    ASSERT_EQ(pages("Skills")[0]->width(), 512);
    for (size_t i = 0; i < images.size(); ++i) {
        // The new sprite is given to neither image, so any extra mark comes from the growth
        // itself.
        EXPECT_GT(images[i]->verticesDirtyCount(), marks[i]) << images[i]->gameObject()->name();
        EXPECT_TRUE(images[i]->isVerticesDirty());
    }
}

TEST_F(AtlasTest, PixelsLandAtThePackersRectanglesAndNowhereElse) {
    InitNow();
    // Mixed sizes, so the packer's choices (not a grid) decide the places.
    const int sizes[][2] = {{100, 40}, {37, 90}, {64, 64}, {200, 15}, {1, 1}, {80, 120}, {255, 3}};
    std::vector<std::shared_ptr<Texture2D>> images;
    std::vector<RectInt> rects;
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        const std::string name = "m" + std::to_string(i) + ".png";
        // A different seed per image, so two images drawn in each other's places would fail the
        // pixel check.
        images.push_back(AddImage("Icons", name, sizes[i][0], sizes[i][1], 10 + i));
        auto sprite = m_Atlas->GetSprite("Icons", name);
        ASSERT_NE(sprite, nullptr) << name;
        rects.push_back(RectOf(*sprite));
        EXPECT_EQ(sprite->normalizedPivot().x, 0.5f);
        EXPECT_EQ(sprite->normalizedPivot().y, 0.5f);
        EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
    }
    const auto& packer = AtlasManager::m_DynamicAtlasBpRectMap["Icons"][0];
    ASSERT_EQ(packer.usedRectangles().size(), rects.size());
    auto page = pages("Icons")[0];
    for (size_t i = 0; i < rects.size(); ++i) {
        // The packer lists rectangles in the order of placing, so index i is the i-th image
        // requested.
        EXPECT_EQ(packer.usedRectangles()[i], rects[i]) << i;
        EXPECT_TRUE(PixelsAt(*page, *images[i], rects[i].x, rects[i].y)) << i;
    }
    EXPECT_TRUE(EmptyOutside(*page, rects));
}

TEST_F(AtlasTest, ImageLargerThanThePageIsHandedOutStandAlone) {
    InitNow();
    struct Case {
        const char* atlas;
        int w, h;
    };
    // Wider than the page, taller than the page, and larger than a Skills page but not an Icons one.
    const Case cases[] = {{"Icons", 600, 100}, {"Cards", 100, 513}, {"Skills", 257, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atlas);
        auto image = AddImage(c.atlas, "big.png", c.w, c.h, 3);
        auto sprite = m_Atlas->GetSprite(c.atlas, "big.png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->texture(), image);
        EXPECT_EQ(RectOf(*sprite), (RectInt{0, 0, c.w, c.h}));
        EXPECT_EQ(sprite->normalizedPivot().x, 0.5f);
        EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
        // The first page exists all the same, but its packer must have no rectangle reserved for
        // the rejected image.
        ASSERT_EQ(pages(c.atlas).size(), 1u);
        EXPECT_TRUE(AtlasManager::m_DynamicAtlasBpRectMap[c.atlas][0].usedRectangles().empty());
        EXPECT_EQ(pages(c.atlas)[0]->width(), AtlasManager::m_DynamicAtlasInitSize[c.atlas]) << "page did not grow";
    }
    EXPECT_EQ(log().count(LogType::Error), 0u);
}

TEST_F(AtlasTest, FullLargestPageOpensANewPageOfThePageSize) {
    InitNow();
    // Sixteen 512 images fill 2048 x 2048 after two doublings; the seventeenth needs a new page.
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<int> widthsSeen;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "i" + std::to_string(i) + ".png";
        AddImage("Icons", name, 512, 512, i);
        sprites.push_back(m_Atlas->GetSprite("Icons", name));
        ASSERT_NE(sprites.back(), nullptr) << name;
        // Records the first page's width after each placement, so the step at which it doubled can
        // be read off.
        widthsSeen.push_back(pages("Icons")[0]->width());
    }
    // Image 0 fills the 512 page. Image 1 doubles it to 1024, which holds images 0 to 3, and image
    // 4 doubles it to 2048, which holds 0 to 15. Image 16 then finds the page at its largest size
    // and full.
    EXPECT_EQ(widthsSeen[0], 512);
    EXPECT_EQ(widthsSeen[1], 1024);
    EXPECT_EQ(widthsSeen[4], 2048);
    ASSERT_EQ(pages("Icons").size(), 2u);
    ASSERT_EQ(AtlasManager::m_DynamicAtlasBpRectMap["Icons"].size(), 2u);
    EXPECT_EQ(pages("Icons")[0]->width(), 2048);
    EXPECT_EQ(pages("Icons")[0]->height(), 2048);
    auto second = pages("Icons")[1];
    // A new page starts again at the initial size, not at the size the full one had reached.
    EXPECT_EQ(second->width(), 512);
    EXPECT_EQ(second->height(), 512);
    EXPECT_TRUE(second->hasMipChain());
    EXPECT_EQ(sprites[16]->texture(), second);
    EXPECT_EQ(RectOf(*sprites[16]), (RectInt{0, 0, 512, 512}));
    // Opening the second page must not move sprites that were already placed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sprites[i]->texture(), pages("Icons")[0]) << i;
    EXPECT_TRUE(PixelsAt(*second, *m_Source->textures[AtlasManager::LooseImagePath("Icons", "i16.png")], 0, 0));

    // A small image after that goes onto the newest page, not back to the full one.
    AddImage("Icons", "small.png", 8, 8, 99);
    auto small = m_Atlas->GetSprite("Icons", "small.png");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->texture(), pages("Icons")[1]);
    // The 512 image fills the second page, so even 8 x 8 pixels force it to double.
    EXPECT_EQ(pages("Icons")[1]->width(), 1024) << "the new page doubles like the first";
}

TEST_F(AtlasTest, NewPageIsTransparentWithMipChain) {
    InitNow();
    // Init alone makes no page, so the one checked here comes from this request.
    AddImage("Cards", "c.png", 4, 4, 1);
    ASSERT_NE(m_Atlas->GetSprite("Cards", "c.png"), nullptr);
    auto page = pages("Cards")[0];
    EXPECT_EQ(page->width(), 512);
    EXPECT_EQ(page->height(), 512);
    EXPECT_TRUE(page->hasMipChain());
    EXPECT_EQ(page->format(), TextureFormat::RGBA32);
    // The first image on an empty page is placed at the origin.
    EXPECT_TRUE(EmptyOutside(*page, {{0, 0, 4, 4}}));
}

TEST_F(AtlasTest, ResizeAtlasKeepsContentAndRefusesToShrink) {
    auto page = Texture2D::Create(4, 4, TextureFormat::RGBA32, true, "page");
    // Gives the page a known transparent start. The image then covers all of its 4 x 4 pixels, so
    // growing to 8 x 8 must leave the other 48 transparent.
    AtlasManager::CleanAtlas(*page, true);
    auto image = MakeImage(4, 4, 7, "img");
    EXPECT_EQ(AtlasManager::DrawIntoAtlas(*page, *image, {0, 0, 4, 4}), (RectInt{0, 0, 4, 4}));

    m_Atlas->ResizeAtlas("Skills", *page, 8, 8);
    EXPECT_EQ(page->width(), 8);
    EXPECT_TRUE(PixelsAt(*page, *image, 0, 0)) << "old pixels stay at the bottom-left corner";
    EXPECT_TRUE(EmptyOutside(*page, {{0, 0, 4, 4}}));
    // Resizing uploads the page itself; the caller needn't apply the change.
    EXPECT_FALSE(page->hasUnappliedChanges());

    log().clear();
    // The height is enough and just the width is smaller, yet the whole request is refused, the
    // page is left as it was and an error is logged.
    m_Atlas->ResizeAtlas("Skills", *page, 4, 8);
    EXPECT_EQ(page->width(), 8) << "a page never shrinks";
    EXPECT_TRUE(PixelsAt(*page, *image, 0, 0));
    EXPECT_TRUE(log().contains(LogType::Error, "cannot shrink"));
}

TEST_F(AtlasTest, CleanAtlasUploadsOnlyWhenAsked) {
    // Starts from an image with content, so clearing has something to erase.
    auto page = MakeImage(6, 6, 4, "page");
    const uint32_t uploads = page->uploadCount();
    // Without the upload the pixels are cleared in memory while the device still has the old ones,
    // which lets a caller draw first and upload once.
    AtlasManager::CleanAtlas(*page, false);
    EXPECT_TRUE(EmptyOutside(*page, {}));
    EXPECT_TRUE(page->hasUnappliedChanges());
    EXPECT_EQ(page->uploadCount(), uploads);
    AtlasManager::CleanAtlas(*page, true);
    EXPECT_EQ(page->uploadCount(), uploads + 1);
    EXPECT_FALSE(page->hasUnappliedChanges());
}

TEST_F(AtlasTest, UnreadableImageIsNotPlacedButStillHandedOut) {
    InitNow();
    auto image = AddImage("Icons", "locked.png", 16, 16, 2);
    // Without readable pixels the image can't be copied onto a page, so the sprite below has to
    // use the image itself.
    image->Apply(false, true);  // pixels handed to the device only
    auto sprite = m_Atlas->GetSprite("Icons", "locked.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), image);
    // Readability has to be checked before the packer is asked, because a place it has given out
    // would stay empty.
    EXPECT_TRUE(AtlasManager::m_DynamicAtlasBpRectMap["Icons"][0].usedRectangles().empty())
        << "no hole reserved on the page";
    EXPECT_TRUE(log().contains(LogType::Error, "not readable"));
}

TEST_F(AtlasTest, BuildIntoDynamicAtlasWithoutRuntimeSizesOrImageGivesNull) {
    InitNow();
    auto image = MakeImage(8, 8, 1);
    // No runtime sizes exist for head, so the call ends before it touches the page map.
    EXPECT_EQ(m_Atlas->BuildIntoDynamicAtlas("head", "x.png", image), nullptr);
    EXPECT_EQ(AtlasManager::m_DynamicAtlasMap.count("head"), 0u) << "no page for an atlas without sizes";
    EXPECT_EQ(m_Atlas->BuildIntoDynamicAtlas("Icons", "x.png", nullptr), nullptr);
    // Here the image is looked up by name and not found, which ends the same way as the null image
    // above.
    EXPECT_EQ(m_Atlas->GetSpriteFromDynamicAtlas("Icons", "missing.png"), nullptr);
    // Both failed calls share this one page; the second finds it there and makes no other.
    EXPECT_EQ(pages("Icons").size(), 1u) << "the first page is made before the image is checked";
    EXPECT_TRUE(AtlasManager::m_DynamicAtlasBpRectMap["Icons"][0].usedRectangles().empty());
}

}  // namespace
}  // namespace bv::fw::test
