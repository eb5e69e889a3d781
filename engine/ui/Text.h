#pragma once
// A graphic that draws a string in a named font. There are no glyph tables in this engine, so
// the preferred size is a deterministic estimate: half an em per narrow glyph, a full em per wide
// (East Asian) glyph, fontSize × lineSpacing per line; rich-text tags take no room.
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace bv {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic {
public:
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

    // The text as drawn: the tags removed when rich text is on.
    std::string visibleText() const;
    float preferredWidth() const;
    float preferredHeight() const;

    // Width of one line of plain text at fontSize.
    static float EstimateLineWidth(std::string_view line, int fontSize);
    // The text without the rich-text tags b, i, size, color, material and quad.
    static std::string StripRichTextTags(std::string_view text);

private:
    void changed(bool layout);

    std::string m_Text;
    std::string m_Font = "Arial";
    int m_FontSize = 14;
    FontStyle m_FontStyle = FontStyle::Normal;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    bool m_RichText = true;
    float m_LineSpacing = 1.0f;
};

}  // namespace bv
