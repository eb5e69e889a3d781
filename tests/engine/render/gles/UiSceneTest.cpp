// Golden frames of small UI scenes: what a player would see for each kind of image, masks,
// sorting of canvases and fading groups.
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::test {
namespace {

const Color32 kRed{220, 40, 40}, kBlue{40, 60, 220}, kWhite{255, 255, 255}, kYellow{250, 210, 30};

class UiScene : public RenderTest {};

TEST_F(UiScene, SimpleImagesWithTintAndPreservedAspect) {
    Canvas* canvas = OverlayCanvas();
    auto sprite = WholeSprite(Checker(32, 32, kRed, kWhite, kBlue));
    auto* a = Place("a", canvas->transform(), 16, 140, 100, 100)->AddComponent<Image>();
    a->setSprite(sprite);
    auto* b = Place("b", canvas->transform(), 140, 140, 100, 100)->AddComponent<Image>();
    b->setSprite(sprite);
    b->setColor({0.5f, 1, 0.5f, 0.5f});
    auto* c = Place("c", canvas->transform(), 16, 16, 224, 100)->AddComponent<Image>();
    c->setSprite(WholeSprite(Checker(64, 32, kYellow, kBlue, kWhite)));
    // A 64 x 32 sprite in 224 x 100 is limited by height: 100 / 32 = 3.125 is less than 224 / 64 =
    // 3.5. It covers x 16..216, so the two probes below fall on either side of its right edge.
    c->setPreserveAspect(true);
    auto* plain = Place("plain", canvas->transform(), 0, 0, 8, 8)->AddComponent<Image>();
    plain->setColor({0, 1, 0, 1});
    auto frame = Frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(At(*frame, 4, 4), (Color32{0, 255, 0, 255}));
    // The 2:1 picture keeps its shape in the 224 x 100 rectangle: 200 wide, at the pivot (left).
    EXPECT_EQ(At(*frame, 230, 60), (Color32{0, 0, 0, 255}));
    EXPECT_NE(At(*frame, 200, 60), (Color32{0, 0, 0, 255}));
    EXPECT_TRUE(MatchesGolden(*frame, "ui_simple_images"));
}

TEST_F(UiScene, SlicedImageKeepsItsCornersAtAnySize) {
    Canvas* canvas = OverlayCanvas();
    // Corners blue, edges red, middle white: each region shows where the slices went.
    auto tex = Texture2D::Create(24, 24, TextureFormat::RGBA32, false, "frame");
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // A texel is in a corner when both coordinates lie in the 8-texel border, on an edge
            // when just one does: 3, 20 is blue, 12, 3 is red and 12, 12 is white. The border
            // matches the one given to the sprite below.
            bool ex = x < 8 || x >= 16, ey = y < 8 || y >= 16;
            tex->SetPixel(x, y, ex && ey ? kBlue : (ex || ey) ? kRed : kWhite);
        }
    auto sprite = WholeSprite(tex, {8, 8, 8, 8});
    auto* wide = Place("wide", canvas->transform(), 8, 150, 240, 90)->AddComponent<Image>();
    wide->setSprite(sprite);
    wide->setType(Image::Type::Sliced);
    auto* hollow = Place("hollow", canvas->transform(), 8, 8, 120, 120)->AddComponent<Image>();
    hollow->setSprite(sprite);
    hollow->setType(Image::Type::Sliced);
    hollow->setFillCenter(false);
    // At 8 units wide this one is narrower than its left and right borders together (16), so the
    // corners cannot keep their full size; the golden frame holds the expected result.
    auto* tiny = Place("tiny", canvas->transform(), 150, 40, 8, 40)->AddComponent<Image>();
    tiny->setSprite(sprite);
    tiny->setType(Image::Type::Sliced);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The wide image covers x 8..248 and y 150..240, so this probe is 4 units in from both its
    // left and top edges.
    EXPECT_EQ(At(*frame, 12, 236), kBlue);   // corner stays 8 units
    EXPECT_EQ(At(*frame, 128, 236), kRed);   // top edge stretched
    EXPECT_EQ(At(*frame, 128, 195), kWhite); // middle stretched
    EXPECT_EQ(At(*frame, 64, 64), (Color32{0, 0, 0, 255}));  // no centre
    EXPECT_TRUE(MatchesGolden(*frame, "ui_sliced_image"));
}

TEST_F(UiScene, FilledImagesShowTheirAmount) {
    Canvas* canvas = OverlayCanvas();
    auto sprite = WholeSprite(Checker(32, 32, kYellow, kYellow, kYellow));
    auto* back = Place("back", canvas->transform(), 8, 200, 240, 40)->AddComponent<Image>();
    back->setColor({0.2f, 0.2f, 0.2f, 1});
    // Lies exactly over the grey one, which therefore shows through where the bar is not filled:
    // 0.2 * 255 = 51 in the check below.
    auto* bar = Place("bar", canvas->transform(), 8, 200, 240, 40)->AddComponent<Image>();
    bar->setSprite(sprite);
    bar->setType(Image::Type::Filled);
    bar->setFillMethod(Image::FillMethod::Horizontal);
    bar->setFillAmount(0.37f);
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float x, y;
    } cases[] = {
        {Image::FillMethod::Radial360, 0, true, 8, 100},
        {Image::FillMethod::Radial360, 2, false, 90, 100},
        {Image::FillMethod::Radial180, 0, true, 172, 100},
        {Image::FillMethod::Radial90, 0, true, 8, 16},
        {Image::FillMethod::Vertical, 1, true, 90, 16},
        {Image::FillMethod::Radial90, 2, false, 172, 16},
    };
    // All six use the same amount and differ in method, origin and direction. They form two rows
    // of three, and the golden frame is their only check.
    for (const Case& c : cases) {
        auto* pie = Place("pie", canvas->transform(), c.x, c.y, 76, 76)->AddComponent<Image>();
        pie->setSprite(sprite);
        pie->setType(Image::Type::Filled);
        pie->setFillMethod(c.method);
        pie->setFillOrigin(c.origin);
        pie->setFillClockwise(c.clockwise);
        pie->setFillAmount(0.37f);
    }
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // 37 % of 240 units is 88.8: the bar ends between x = 96 and x = 97.
    EXPECT_EQ(At(*frame, 95, 220), kYellow);
    EXPECT_EQ(At(*frame, 98, 220), (Color32{51, 51, 51, 255}));
    EXPECT_TRUE(MatchesGolden(*frame, "ui_filled_images"));
}

TEST_F(UiScene, MasksClipAScrolledList) {
    Canvas* canvas = OverlayCanvas();
    auto sprite = WholeSprite(Checker(32, 32, kRed, kWhite, kBlue));
    // Left: a stencil mask with a visible frame; right: a rectangle mask. Both show rows
    // 2..5 of a list scrolled half a row up.
    auto* left = Place("mask", canvas->transform(), 16, 40, 100, 160);
    auto* maskImage = left->AddComponent<Image>();
    // The mask's image is shown as well as used for clipping, since setShowMaskGraphic is not
    // turned off here; the rows are drawn over it.
    maskImage->setColor({0.3f, 0.3f, 0.3f, 1});
    left->AddComponent<Mask>();
    auto* right = Place("rectmask", canvas->transform(), 140, 40, 100, 160);
    right->AddComponent<RectMask2D>();
    for (GameObject* viewport : {left, right})
        for (int row = 0; row < 8; ++row) {
            // Rows are 50 units apart and 40 high, placed relative to the viewport. Row 1 covers y
            // 170..210 on the canvas and loses its top 10 units at the viewport edge, 200; row 4
            // covers 20..60 and loses its lower 20 at 40.
            auto* item = Place("row" + std::to_string(row), viewport->transform(), 10, 180 - 50.0f * row, 80, 40);
            auto* img = item->AddComponent<Image>();
            img->setSprite(sprite);
            img->setColor(row % 2 ? Color{1, 1, 1, 1} : Color{0.6f, 0.8f, 1, 1});
        }
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Row 0 (y 220..260) pokes out of both viewports (40..200) and must not show.
    EXPECT_EQ(At(*frame, 60, 215), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(At(*frame, 190, 215), (Color32{0, 0, 0, 255}));
    EXPECT_TRUE(MatchesGolden(*frame, "ui_masked_list"));
}

TEST_F(UiScene, NestedMasksIntersectAndLeaveTheStencilAsTheyFoundIt) {
    // The second canvas repeats the same nest 128 units to the right. Stencil values left behind
    // by the first would upset the masking of the second, so both columns get the same checks.
    for (int c = 0; c < 2; ++c) {
        Canvas* canvas = OverlayCanvas("c" + std::to_string(c), c);
        float x = c == 0 ? 0 : 128;
        auto* outer = Place("outer", canvas->transform(), x + 10, 10, 100, 200);
        outer->AddComponent<Image>()->setColor({0.2f, 0.2f, 0.2f, 1});
        outer->AddComponent<Mask>()->setShowMaskGraphic(false);
        // The inner mask covers y 110..310 on the canvas and the outer 10..210, so content shows
        // in 110..210.
        auto* inner = Place("inner", outer->transform(), 0, 100, 100, 200);  // half outside the outer
        inner->AddComponent<Image>();
        inner->AddComponent<Mask>()->setShowMaskGraphic(false);
        // Reaches past both masks on all four sides, so whatever is missing from the frame was cut
        // by a mask.
        Place("fill", inner->transform(), -50, -150, 300, 400)->AddComponent<Image>()->setColor({0, 1, 0, 1});
        // Drawn after the masks in the same canvas: not clipped by them.
        Place("after", canvas->transform(), x + 10, 230, 100, 20)->AddComponent<Image>()->setColor({1, 0, 0, 1});
    }
    auto frame = Frame();
    ASSERT_TRUE(frame);
    for (int x : {60, 188}) {
        EXPECT_EQ(At(*frame, x, 150), (Color32{0, 255, 0, 255})) << x;  // inside both masks
        // The fill covers this point too; black shows that the inner mask cut it and that the
        // outer mask's grey graphic stayed hidden.
        EXPECT_EQ(At(*frame, x, 50), (Color32{0, 0, 0, 255})) << x;     // inside the outer only
        EXPECT_EQ(At(*frame, x, 240), (Color32{255, 0, 0, 255})) << x;  // after the masks
    }
}

TEST_F(UiScene, CanvasesSortByOrderAndNestedOverrides) {
    // Created before the bottom canvas although it draws after it, so the result has to come from
    // the sorting order, not from creation order.
    Canvas* top = OverlayCanvas("top", 5);
    Canvas* bottom = OverlayCanvas("bottom", -1);
    Place("red", bottom->transform(), 20, 20, 150, 150)->AddComponent<Image>()->setColor({0.9f, 0.1f, 0.1f, 1});
    Place("blue", top->transform(), 80, 80, 150, 150)->AddComponent<Image>()->setColor({0.1f, 0.2f, 0.9f, 1});
    // A nested canvas of the bottom one that sorts above everything.
    auto* nestedGo = Place("nested", bottom->transform(), 60, 60, 60, 60);
    auto* nested = nestedGo->AddComponent<Canvas>();
    nested->setOverrideSorting(true);
    nested->setSortingOrder(10);
    nestedGo->AddComponent<Image>()->setColor({1, 0.85f, 0.1f, 1});
    // Siblings draw in order: the later one covers the earlier.
    Place("first", top->transform(), 180, 10, 60, 40)->AddComponent<Image>()->setColor({0, 1, 0, 1});
    Place("second", top->transform(), 200, 20, 40, 40)->AddComponent<Image>()->setColor({1, 0, 1, 1});
    // A faded group.
    auto* faded = Place("faded", top->transform(), 10, 200, 60, 40);
    faded->AddComponent<CanvasGroup>()->setAlpha(0.5f);
    Place("inner", faded->transform(), 0, 0, 60, 40)->AddComponent<Image>();
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // Red, blue and the nested square all cover 90, 90; order 10 beats 5 and -1. Its colour is
    // 0.85 * 255 = 216.75, rounded to 217, and 0.1 * 255 = 25.5, rounded to 26.
    EXPECT_EQ(At(*frame, 90, 90), (Color32{255, 217, 26, 255}));
    EXPECT_EQ(At(*frame, 140, 140), (Color32{26, 51, 230, 255}));
    EXPECT_EQ(At(*frame, 220, 30), (Color32{255, 0, 255, 255}));
    // An untinted white image at half alpha over black gives 0.5 * 255 = 127.5; the tolerance
    // allows for rounding and blending.
    Color32 half = At(*frame, 30, 220);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_TRUE(MatchesGolden(*frame, "ui_canvas_sorting"));
}

}  // namespace
}  // namespace bv::test
