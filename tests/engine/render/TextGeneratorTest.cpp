/*
 * Checks how text becomes positioned glyph quads: tags are parsed into styled runs, UTF-8 is
 * decoded, and lines are wrapped, measured, truncated or best-fitted to a box. The layout tests
 * share a fixture that skips them on a machine with no default font, while parsing, decoding and
 * font loading are tested regardless. Line count and font size are read from the generator after
 * Populate and describe that latest layout. The glyph atlas is one shared instance, so its state
 * carries over between layouts.
 */
#include "engine/render/TextGenerator.h"

#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

namespace bv {
namespace {

TextSettings Box(float w, float h, int size = 20) {
    TextSettings s;
    s.fontSize = size;
    s.rect = {0, 0, w, h};
    return s;
}

TEST(TextGenerator, RichTextTagsSplitRunsAndBadTagsStayLiteral) {
    struct Case {
        const char* text;
        std::vector<std::string> runs;  // the text of each run, UTF-8 back from UTF-32 for ASCII
    } cases[] = {
        {"plain", {"plain"}},
        {"a<b>b</b>c", {"a", "b", "c"}},
        {"<color=#ff0000>red</color>", {"red"}},
        {"<color=#zz>x</color>", {"<color=#zz>x</color>"}},
        {"<size=0>x</size>", {"<size=0>x</size>"}},
        {"<b>unclosed", {"unclosed"}},
        {"</b>stray", {"</b>stray"}},
        {"<quad>x", {"<quad>x"}},
        {"1 < 2 > 0", {"1 < 2 > 0"}},
    };
    TextSettings s = Box(100, 100);
    for (const Case& c : cases) {
        auto runs = TextGenerator::ParseRichText(c.text, s);
        std::vector<std::string> got;
        for (auto& r : runs) got.emplace_back(r.text.begin(), r.text.end());
        EXPECT_EQ(got, c.runs) << c.text;
    }
    // Nested tags add up on one run and closing them restores the outer style: x is 30, bold and
    // red, y is back at the 20 of the settings. Adjacent tags leave no empty run between them,
    // hence exactly two.
    auto runs = TextGenerator::ParseRichText("<size=30><b><color=red>x</color></b></size>y", s);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size, 30);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].size, 20);
    EXPECT_FALSE(runs[1].bold);
    s.richText = false;
    EXPECT_EQ(TextGenerator::ParseRichText("<b>x</b>", s).size(), 1u);
}

TEST(TextGenerator, Utf8DecodingReplacesBrokenSequences) {
    EXPECT_EQ(TextGenerator::DecodeUtf8("a\xC3\xA9\xE4\xB8\xAD"), (std::u32string{U'a', U'é', U'中'}));
    // A three-byte sequence cut after two bytes gives one replacement character per byte, not one
    // for the pair.
    EXPECT_EQ(TextGenerator::DecodeUtf8("\xE4\xB8"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(TextGenerator::DecodeUtf8("\xFFx"), (std::u32string{0xFFFD, U'x'}));
}

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Font::Default()) GTEST_SKIP() << "no default font (fonts-dejavu-core)";
    }
    TextGenerator gen;
    // Reused between calls: Populate replaces the contents, which the exact quad counts rely on.
    std::vector<TextQuad> quads;
};

TEST_F(TextLayout, WrapsAtSpacesAndKeepsEveryGlyphInsideTheBox) {
    TextSettings s = Box(120, 400);
    ASSERT_TRUE(gen.Populate("one two three four seven six", s, quads));
    EXPECT_GE(gen.lineCount(), 2);
    EXPECT_EQ(quads.size(), 23u);  // letters only: spaces have no pixels
    for (const TextQuad& q : quads) {
        EXPECT_GE(q.corners[0].x, -1.0f);
        EXPECT_LE(q.corners[1].x, 121.0f);
    }
    s.wrap = false;
    ASSERT_TRUE(gen.Populate("one two three four seven six", s, quads));
    EXPECT_EQ(gen.lineCount(), 1);
}

TEST_F(TextLayout, AWordWiderThanTheLineBreaksBetweenCharacters) {
    ASSERT_TRUE(gen.Populate("Supercalifragilistic", Box(60, 400), quads));
    EXPECT_GE(gen.lineCount(), 3);
    EXPECT_EQ(quads.size(), 20u);
}

TEST_F(TextLayout, EastAsianTextBreaksBetweenAnyCharacters) {
    if (Font::Fallbacks().empty()) GTEST_SKIP() << "no CJK font installed";
    // Thirteen characters about 20 wide need some 260, so a box 100 wide takes at least three
    // lines although there is no space to break at.
    ASSERT_TRUE(gen.Populate("正在下载新的战斗地图请稍候", Box(100, 400), quads));
    EXPECT_GE(gen.lineCount(), 3);
    EXPECT_EQ(quads.size(), 13u);
}

TEST_F(TextLayout, PreferredSizeIsTheWidestLineAndTheWrappedHeight) {
    TextSettings s = Box(1000, 1000, 30);
    float step = gen.PreferredWidth("Step", s);
    float loading = gen.PreferredWidth("Loading_Resources", s);
    EXPECT_GT(loading, step);
    // The width is the maximum over the lines, not their sum, and tag characters are not measured.
    EXPECT_FLOAT_EQ(gen.PreferredWidth("<b>Step</b>\nLoading_Resources", s), loading);
    float one = gen.PreferredHeight("Step", s);
    EXPECT_GT(one, 30.0f);
    EXPECT_FLOAT_EQ(gen.PreferredHeight("Step\nStep", s), 2 * one);
    s.lineSpacing = 1.5f;
    // Spacing scales the last line too: 2 lines x 1.5 = 3 single heights.
    EXPECT_FLOAT_EQ(gen.PreferredHeight("Step\nStep", s), 3 * one);
    // A fresh Box also puts the line spacing back, so the height of one line measured above is
    // comparable again.
    s = Box(100, 1000, 30);
    EXPECT_GT(gen.PreferredHeight("Loading_Resources takes a while", s), 2 * one);
}

TEST_F(TextLayout, VerticalTruncationDropsLinesThatDoNotFit) {
    TextSettings s = Box(400, 50, 20);
    ASSERT_TRUE(gen.Populate("a\nb\nc\nd", s, quads));
    EXPECT_EQ(gen.lineCount(), 2);
    s.truncate = false;
    ASSERT_TRUE(gen.Populate("a\nb\nc\nd", s, quads));
    EXPECT_EQ(gen.lineCount(), 4);
}

TEST_F(TextLayout, BestFitTakesTheLargestSizeThatFits) {
    TextSettings s = Box(200, 40, 12);
    s.bestFit = true;
    s.minSize = 6;
    s.maxSize = 100;
    ASSERT_TRUE(gen.Populate("Fit me", s, quads));
    int chosen = gen.fontSizeUsed();
    EXPECT_GT(chosen, 12);
    TextGenerator probe;
    TextSettings bigger = s;
    bigger.bestFit = false;
    bigger.wrap = false;
    // One size up must overflow in width or height. Best fit is off so that fontSize counts, and
    // wrap is off so that the text is measured on one line.
    bigger.fontSize = chosen + 1;
    bool overflows = probe.PreferredWidth("Fit me", bigger) > 200 || probe.PreferredHeight("Fit me", bigger) > 40;
    EXPECT_TRUE(overflows) << "size " << chosen + 1 << " would also have fitted";
    // Nothing fits: the minimum size is used.
    s.maxSize = 100;
    s.rect = {0, 0, 5, 5};
    ASSERT_TRUE(gen.Populate("Fit me", s, quads));
    EXPECT_EQ(gen.fontSizeUsed(), 6);
}

TEST_F(TextLayout, AFullGlyphPageStartsOverAndTheTextStillGetsAllItsGlyphs) {
    auto& atlas = GlyphAtlas::instance();
    // Only a change of generation is compared, because earlier layouts may already have filled
    // part of the shared page.
    uint32_t before = atlas.generation();
    // Large glyphs of many sizes fill a 1024 x 1024 page quickly.
    for (int size = 100; size < 180 && atlas.generation() == before; size += 2)
        gen.Populate("ABCDEFGHIJKLMNOPQRSTUVWXYZ", Box(5000, 5000, size), quads);
    EXPECT_GT(atlas.generation(), before);
    // The page may start over in the middle of this call; 26 quads show that no letter was lost to
    // it.
    ASSERT_TRUE(gen.Populate("ABCDEFGHIJKLMNOPQRSTUVWXYZ", Box(5000, 5000, 150), quads));
    EXPECT_EQ(quads.size(), 26u);
    uint32_t after = atlas.generation();
    ASSERT_TRUE(gen.Populate("ABCDEFGHIJKLMNOPQRSTUVWXYZ", Box(5000, 5000, 150), quads));
    EXPECT_EQ(atlas.generation(), after);  // its glyphs are on the page now
}

TEST(Font, BadBytesAreRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(Font::FromMemory("junk", {1, 2, 3, 4}, &error), nullptr);
    EXPECT_NE(error, "");
    EXPECT_EQ(Font::FromFile("/no/such/font.ttf", "x", &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    // An unknown family falls back to the default font, whatever that is on this machine.
    EXPECT_EQ(Font::Find("NoSuchFamily"), Font::Default());
}

}  // namespace
}  // namespace bv
