#pragma once
// A graphic that draws a string in a named font: shaped, wrapped, aligned and (with rich text)
// coloured, sized and emboldened per run, from the shared glyph atlas. Its preferred size is the
// laid-out size: the widest line unwrapped, and the height wrapped at the current width.
#include <string>
#include <string_view>

#include "engine/render/TextGenerator.h"
#include "engine/ui/Graphic.h"

namespace bv {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    uint32_t typeBits() const override { return Graphic::typeBits() | ui_bits::kText; }
    Text() = default;
    std::string_view typeName() const override { return "Text"; }

    const std::string& text() const { return m_Text; }
    void setText(std::string text);
    const std::string& font() const { return m_Font; }
    void setFont(std::string fontName);
    int fontSize() const { return m_FontSize; }
    // Negative sizes are taken as 0.
    void setFontSize(int size);
    FontStyle fontStyle() const { return m_FontStyle; }
    void setFontStyle(FontStyle style);
    TextAnchor alignment() const { return m_Alignment; }
    void setAlignment(TextAnchor a);
    bool supportRichText() const { return m_RichText; }
    void setSupportRichText(bool v);
    float lineSpacing() const { return m_LineSpacing; }
    void setLineSpacing(float v);

    HorizontalWrapMode horizontalOverflow() const { return m_HorizontalOverflow; }
    void setHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return m_VerticalOverflow; }
    void setVerticalOverflow(VerticalWrapMode m);
    // Best fit: the largest size from min to max at which the text fits the rectangle.
    bool resizeTextForBestFit() const { return m_BestFit; }
    void setResizeTextForBestFit(bool v);
    int resizeTextMinSize() const { return m_MinSize; }
    void setResizeTextMinSize(int v);
    int resizeTextMaxSize() const { return m_MaxSize; }
    void setResizeTextMaxSize(int v);
    // The size the last rebuild drew with (fontSize unless best fit changed it).
    int fontSizeUsedForBestFit() const { return m_SizeUsed; }
    int lineCount() const { return m_LineCount; }

    std::shared_ptr<Texture2D> mainTexture() const override;

    // The text as drawn: the tags removed when rich text is on.
    std::string visibleText() const;
    float preferredWidth() const;
    float preferredHeight() const;
    // Width of one line of plain text (no markup) in this text's font, size and style; the height
    // of one line. Input fields place their caret with these.
    float WidthOf(std::string_view plain) const;
    float LineHeight() const;

    // Width of one line of plain text at fontSize.
    static float EstimateLineWidth(std::string_view line, int fontSize);
    // The text without the rich-text tags b, i, size, color, material and quad.
    static std::string StripRichTextTags(std::string_view text);

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    bool meshOutdated() const override;

private:
    void changed(bool layout);
    TextSettings settings() const;

    std::string m_Text;
    std::string m_Font = "Arial";
    int m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    float m_LineSpacing = 1.0f;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    bool m_BestFit = false;
    int m_MinSize = 10;
    int m_MaxSize = 40;
    int m_SizeUsed = 0;
    int m_LineCount = 0;
    uint32_t m_AtlasGeneration = 0;
};

}  // namespace bv
