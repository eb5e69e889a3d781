/*
 * Checks how Text measures strings. The TextEstimate tests call static helpers and need no engine,
 * while TextTest runs a live component and compares laid-out sizes and dirty marks before and
 * after each setter.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

TEST(TextEstimate, WidthsPerGlyphKind) {
    // Narrow glyphs count half an em and wide ones a full em, so at size 20 the seven letters of
    // "Loading" give 7 * 0.5 * 20 = 70. Some literals are split before "a" because a hex escape
    // would otherwise swallow that letter as another digit.
    struct Case {
        const char* name;
        const char* text;
        float ems;
    } cases[] = {
        {"ascii", "Loading", 3.5f},
        {"cjk", "\xE5\x8A\xA0\xE8\xBD\xBD", 2},            // two wide glyphs
        {"hangul and latin", "\xED\x95\x9C" "a", 1.5f},
        {"accented latin is narrow", "\xC3\xA9t\xC3\xA9", 1.5f},
        {"truncated sequence", "ab\xE5\x8A", 2},            // two stray bytes, one glyph each
        {"stray continuation byte", "\x80" "a", 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Text::EstimateLineWidth(c.text, 20), c.ems * 20);
    }
}

TEST(TextEstimate, RichTextTagsTakeNoRoom) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>Win</b>", "Win"},
        {"<color=#ff0000>red</color> and <size=40>big</size>", "red and big"},
        {"<i><b>x</b></i>", "x"},
        {"a < b > c", "a < b > c"},  // not a tag name
        {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
        {"<b unclosed", "<b unclosed"},
        {"<quad size=20/>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text::StripRichTextTags(c.in), c.out) << c.in;
}

class TextTest : public EngineTest {};

TEST_F(TextTest, PreferredSizeAndDirtyMarks) {
    Canvas* canvas = MakeCanvas();
    auto* text = MakeRect("Tip", canvas->transform(), {300, 40})->gameObject()->AddComponent<Text>();
    text->setFontSize(30);
    // Preferred sizes come from the laid-out glyphs: measure single lines first.
    text->setText("Loading_Resources");
    const float longLine = text->preferredWidth(), oneLine = text->preferredHeight();
    // Zero sizes would let the equalities below pass without any layout, so the test stops here if
    // nothing was measured.
    ASSERT_GT(longLine, 0);
    ASSERT_GT(oneLine, 30 * 0.9f);
    // The tags are still markup here, so this is the width of four bold letters. Later the same
    // string shows all 11 characters, hence the factor of 2.
    text->setText("<b>Step</b>");
    const float richStep = text->preferredWidth();
    text->setText("<b>Step</b>\nLoading_Resources");
    EXPECT_FLOAT_EQ(text->preferredWidth(), longLine);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 2 * oneLine);

    text->setSupportRichText(false);
    EXPECT_FLOAT_EQ(text->preferredWidth(), longLine);  // the second line is still widest
    text->setText("<b>Step</b>");
    EXPECT_GT(text->preferredWidth(), 2 * richStep);  // the tags now take room

    engine().step();
    // Baseline for the checks below: setting the same text adds nothing, and neither does
    // alignment, while a real text change adds exactly one.
    uint32_t layout = text->layoutDirtyCount();
    text->setText("<b>Step</b>");
    EXPECT_EQ(text->layoutDirtyCount(), layout);
    text->setAlignment(TextAnchor::MiddleCenter);
    EXPECT_EQ(text->layoutDirtyCount(), layout);  // alignment moves glyphs, not the size
    EXPECT_TRUE(text->isVerticesDirty());
    text->setText("");
    EXPECT_EQ(text->layoutDirtyCount(), layout + 1);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 0);
    // A negative size is stored as 0.
    text->setFontSize(-4);
    EXPECT_EQ(text->fontSize(), 0);
}

}  // namespace
}  // namespace bv::test
