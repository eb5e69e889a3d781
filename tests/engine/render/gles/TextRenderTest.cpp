// Text drawn from the glyph atlas: two languages wrapped in a box, rich-text runs, alignment and
// best fit.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/gles/RenderFixture.h"

namespace bv::test {
namespace {

class TextRender : public RenderTest {
protected:
    // Builds a tinted box with a text child of the same size and returns the text, so a test can
    // go on adjusting it. The child sits at 0, 0 of the box, which makes wrapping and alignment
    // visible against the box edges.
    Text* Label(Transform* parent, float x, float y, float w, float h, const std::string& s, int size) {
        auto* back = Place("box", parent, x, y, w, h);
        back->AddComponent<Image>()->setColor({0.15f, 0.15f, 0.2f, 1});
        auto* t = Place("text", back->transform(), 0, 0, w, h)->AddComponent<Text>();
        t->setFontSize(size);
        t->setText(s);
        return t;
    }
};

TEST_F(TextRender, TwoLanguagesWrapInsideTheirBoxes) {
    Canvas* canvas = OverlayCanvas();
    Text* en = Label(canvas->transform(), 8, 136, 240, 112, "Downloading the new battle maps, please wait a moment.", 20);
    Text* zh = Label(canvas->transform(), 8, 8, 240, 112, "正在下载新的战斗地图，请稍候片刻。", 20);
    zh->setAlignment(TextAnchor::MiddleCenter);
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The line counts are checked ahead of the skip, so wrapping is tested even without the
    // fallback font; only the golden comparison depends on its glyphs.
    EXPECT_GE(en->lineCount(), 3);
    EXPECT_GE(zh->lineCount(), 2);
    if (Font::Fallbacks().empty()) GTEST_SKIP() << "no CJK font installed (fonts-wqy-microhei)";
    EXPECT_TRUE(MatchesGolden(*frame, "text_two_languages"));
}

TEST_F(TextRender, RichTextAlignmentAndBestFit) {
    Canvas* canvas = OverlayCanvas();
    Text* rich = Label(canvas->transform(), 8, 176, 240, 72,
                       "Gold <color=#ffd700><b>+250</b></color> and <size=28><color=red>HP</color></size> <i>bonus</i>", 18);
    rich->setAlignment(TextAnchor::UpperLeft);
    const TextAnchor anchors[] = {TextAnchor::UpperRight, TextAnchor::MiddleCenter, TextAnchor::LowerLeft};
    for (int i = 0; i < 3; ++i) {
        // Boxes start at x = 8, 90 and 172; each is 76 wide, leaving gaps of 6 units so the three
        // anchors don't touch.
        Text* t = Label(canvas->transform(), 8 + 82.0f * i, 96, 76, 72, "OK", 16);
        t->setAlignment(anchors[i]);
    }
    Text* fit = Label(canvas->transform(), 8, 8, 240, 80, "Best fit grows to fill", 12);
    fit->setResizeTextForBestFit(true);
    fit->setResizeTextMinSize(8);
    fit->setResizeTextMaxSize(60);
    fit->setLineSpacing(0.9f);
    fit->setColor({0.6f, 1, 0.6f, 1});
    auto frame = Frame();
    ASSERT_TRUE(frame);
    // The plain font size is 12, so a result above 20 shows the size came from the best-fit
    // search; 60 is the configured maximum.
    EXPECT_GT(fit->fontSizeUsedForBestFit(), 20);
    EXPECT_LE(fit->fontSizeUsedForBestFit(), 60);
    EXPECT_TRUE(MatchesGolden(*frame, "text_rich_align_fit"));
}

}  // namespace
}  // namespace bv::test
