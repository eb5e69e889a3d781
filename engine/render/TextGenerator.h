#pragma once
// Lays text out for drawing: rich-text runs (<b>, <i>, <size=N>, <color=#RRGGBB[AA]|name>),
// shaping, line breaking (at spaces and between East Asian characters, by character when a word
// is wider than the line), line spacing, alignment in a rectangle, vertical truncation and best
// fit. The result is glyph quads in the rectangle's space plus the size the text wants.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace bv {

class Font;

struct TextSettings {
    std::string fontName = "Arial";
    int fontSize = 14;
    bool bold = false;
    bool italic = false;
    bool richText = true;
    float lineSpacing = 1.0f;
    int alignment = 0;  // 0..8: upper/middle/lower x left/center/right
    bool wrap = true;            // horizontal overflow: wrap (true) or overflow
    bool truncate = true;        // vertical overflow: truncate (true) or overflow
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    Color color = Color::white();
    Rect rect;                   // where the text goes, in its local space
};

struct TextQuad {
    Vector2 corners[4];  // top-left, top-right, bottom-right, bottom-left
    Rect uv;
    Color32 color;
};

struct RichRun {
    std::u32string text;
    Color color;
    int size = 0;
    bool bold = false;
    bool italic = false;
};

class TextGenerator {
public:
    // Fills quads; returns false (quads empty) when no font can be used.
    bool Populate(std::string_view text, const TextSettings& settings, std::vector<TextQuad>& quads);
    // Width of the widest line without wrapping, and the height when wrapped at settings.rect.width.
    float PreferredWidth(std::string_view text, const TextSettings& settings);
    float PreferredHeight(std::string_view text, const TextSettings& settings);
    // The font size best fit chose in the last Populate (fontSize without best fit).
    int fontSizeUsed() const { return m_SizeUsed; }
    int lineCount() const { return m_LineCount; }

    static std::vector<RichRun> ParseRichText(std::string_view text, const TextSettings& settings);
    static std::u32string DecodeUtf8(std::string_view text);

private:
    struct Item {
        Font* font;
        uint32_t glyph;
        uint32_t codepoint;
        float advance, xOffset, yOffset;
        int size;
        bool bold, italic;
        Color32 color;
    };
    struct Line {
        size_t begin = 0, end = 0;  // items
        float width = 0;
        float ascender = 0, descender = 0, height = 0;
    };
    bool layout(std::string_view text, const TextSettings& settings, int size, bool wrap);
    float totalHeight(float lineSpacing) const;

    std::vector<Item> m_Items;
    std::vector<Line> m_Lines;
    int m_SizeUsed = 0;
    int m_LineCount = 0;
};

}  // namespace bv
