/*
 * Holds a string with its font and layout options, and turns them into textured quads. Setters
 * ignore unchanged values and otherwise mark the mesh, and where size may change the layout, as
 * dirty. A rebuild then calls OnPopulateMesh, which passes a settings() snapshot to a
 * TextGenerator and copies its quads out. The measuring methods use the same snapshot, so measured
 * and drawn text agree on options. The glyph atlas is shared, so its generation is remembered to
 * tell when the mesh is out of date.
 */
#include "engine/ui/Text.h"

#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bv {

namespace {

// Names are compared exactly, so case matters; anything else in angle brackets stays as literal
// text.
constexpr std::array<std::string_view, 6> kTags{"b", "i", "size", "color", "material", "quad"};

// Length of a rich-text tag starting at text[pos] ('<'), or 0 when it is not one.
size_t TagLength(std::string_view text, size_t pos) {
    size_t close = text.find('>', pos);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(pos + 1, close - pos - 1);
    if (!inner.empty() && inner.front() == '/') inner.remove_prefix(1);
    // The name ends at '=', a space or '/', so "<size=20>" yields "size" and a length of 9. A
    // closing tag has already lost its leading slash.
    size_t nameEnd = inner.find_first_of("= /");
    std::string_view name = inner.substr(0, nameEnd);
    for (std::string_view tag : kTags)
        if (name == tag) return close - pos + 1;
    return 0;
}

// Decodes one UTF-8 sequence at s[i]; a malformed byte counts as one glyph of its own.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A continuation byte can't start a sequence; -1 marks it as malformed, apart from the 0 of
    // plain ASCII.
    if (c >= 0x80 && c < 0xC0) extra = -1;
    // The last byte needed sits at i + extra, so a sequence cut off by the end of the string is
    // malformed too. The index moves on by at least one byte on every path, which keeps callers'
    // loops finite.
    if (extra <= 0 || i + extra >= s.size()) {
        ++i;
        return extra == 0 ? c : 0xFFFD;
    }
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. For C3 A9, 3
    // shifted left by 6 plus 0x29 gives 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cont = byte(i + k);
        if ((cont & 0xC0) != 0x80) {
            // Skips only the lead byte, so the byte that broke the sequence is decoded afresh next
            // time.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Ranges, mostly East Asian scripts and emoji, that are counted as a full em wide.
bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::string Text::StripRichTextTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            // Each tag is dropped by itself, without looking for its partner: "a<b>c" becomes
            // "ac".
            if (size_t n = TagLength(text, i)) {
                i += n;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

float Text::EstimateLineWidth(std::string_view line, int fontSize) {
    float ems = 0;
    for (size_t i = 0; i < line.size();) {
        char32_t cp = NextCodePoint(line, i);
        if (cp == '\r' || cp == '\n') continue;
        // An estimate that needs no font: two narrow characters and one wide one make 2 ems, or 40
        // at size 20.
        ems += IsWide(cp) ? 1.0f : 0.5f;
    }
    return ems * float(fontSize);
}

void Text::changed(bool layout) {
    if (layout) SetLayoutDirty();
    // The mesh is rebuilt either way; layout is false only for changes, such as alignment, that
    // leave the preferred size alone.
    SetVerticesDirty();
}

void Text::setText(std::string text) {
    if (text == m_Text) return;
    m_Text = std::move(text);
    changed(true);
}

void Text::setFont(std::string fontName) {
    if (fontName == m_Font) return;
    m_Font = std::move(fontName);
    changed(true);
    SetMaterialDirty();
}

void Text::setFontSize(int size) {
    size = std::max(size, 0);
    if (size == m_FontSize) return;
    m_FontSize = size;
    changed(true);
}

void Text::setFontStyle(FontStyle style) {
    if (style == m_FontStyle) return;
    m_FontStyle = style;
    changed(true);
}

void Text::setAlignment(TextAnchor a) {
    if (a == m_Alignment) return;
    m_Alignment = a;
    changed(false);
}

void Text::setSupportRichText(bool v) {
    if (v == m_RichText) return;
    m_RichText = v;
    changed(true);
}

void Text::setLineSpacing(float v) {
    // NaN never equals the stored value, so without this check it would dirty the text on each
    // call.
    if (std::isnan(v) || v == m_LineSpacing) return;
    m_LineSpacing = v;
    changed(true);
}

std::string Text::visibleText() const { return m_RichText ? StripRichTextTags(m_Text) : m_Text; }

void Text::setHorizontalOverflow(HorizontalWrapMode m) {
    if (m == m_HorizontalOverflow) return;
    m_HorizontalOverflow = m;
    changed(true);
}

void Text::setVerticalOverflow(VerticalWrapMode m) {
    if (m == m_VerticalOverflow) return;
    m_VerticalOverflow = m;
    changed(true);
}

void Text::setResizeTextForBestFit(bool v) {
    if (v == m_BestFit) return;
    m_BestFit = v;
    changed(true);
}

void Text::setResizeTextMinSize(int v) {
    v = std::max(v, 1);
    if (v == m_MinSize) return;
    m_MinSize = v;
    changed(true);
}

void Text::setResizeTextMaxSize(int v) {
    v = std::max(v, 1);
    if (v == m_MaxSize) return;
    m_MaxSize = v;
    changed(true);
}

TextSettings Text::settings() const {
    TextSettings s;
    s.fontName = m_Font;
    s.fontSize = m_FontSize;
    s.bold = m_FontStyle == FontStyle::Bold || m_FontStyle == FontStyle::BoldAndItalic;
    s.italic = m_FontStyle == FontStyle::Italic || m_FontStyle == FontStyle::BoldAndItalic;
    s.richText = m_RichText;
    s.lineSpacing = m_LineSpacing;
    s.alignment = int(m_Alignment);
    s.wrap = m_HorizontalOverflow == HorizontalWrapMode::Wrap;
    s.truncate = m_VerticalOverflow == VerticalWrapMode::Truncate;
    s.bestFit = m_BestFit;
    s.minSize = m_MinSize;
    // The two limits are set independently, so the maximum is raised here if needed: 50 and 40
    // give 50 for both.
    s.maxSize = std::max(m_MinSize, m_MaxSize);
    s.color = color();
    s.rect = GetPixelAdjustedRect();
    return s;
}

std::shared_ptr<Texture2D> Text::mainTexture() const { return GlyphAtlas::instance().texture(); }

bool Text::meshOutdated() const { return m_AtlasGeneration != GlyphAtlas::instance().generation(); }

void Text::OnPopulateMesh(VertexHelper& vh) {
    TextGenerator generator;
    std::vector<TextQuad> quads;
    generator.Populate(m_Text, settings(), quads);
    m_SizeUsed = generator.fontSizeUsed();
    m_LineCount = generator.lineCount();
    // Read after Populate, so that a generation change during it doesn't leave the new mesh
    // looking outdated.
    m_AtlasGeneration = GlyphAtlas::instance().generation();
    for (const TextQuad& q : quads) {
        // Corners top-left, top-right, bottom-right, bottom-left: the triangle stream then runs
        // TL, TR, BR, BR, BL, TL, the order text mesh effects expect.
        const Vector2 uv[4] = {{q.uv.xMin(), q.uv.yMax()}, {q.uv.xMax(), q.uv.yMax()}, {q.uv.xMax(), q.uv.yMin()},
                               {q.uv.xMin(), q.uv.yMin()}};
        // Indices count from the vertices already present: a second quad starts at 4 and uses 4,
        // 5, 6 and 6, 7, 4.
        int start = vh.currentVertCount();
        for (int k = 0; k < 4; ++k) vh.AddVert({q.corners[k].x, q.corners[k].y, 0}, q.color, uv[k]);
        vh.AddTriangle(start, start + 1, start + 2);
        vh.AddTriangle(start + 2, start + 3, start);
    }
}

float Text::preferredWidth() const {
    if (m_Text.empty()) return 0;
    TextGenerator generator;
    return generator.PreferredWidth(m_Text, settings());
}

float Text::WidthOf(std::string_view plain) const {
    if (plain.empty()) return 0;
    TextSettings s = settings();
    // Markup is off so that a typed "<b>" is measured as the characters it shows.
    s.richText = false;
    TextGenerator generator;
    return generator.PreferredWidth(plain, s);
}

float Text::LineHeight() const {
    TextSettings s = settings();
    s.richText = false;
    s.wrap = false;
    TextGenerator generator;
    // The sample has a capital and a descender, and is never empty, so an empty text still has a
    // line height. Wrapping is off to keep it on one line.
    return generator.PreferredHeight("Ag", s);
}

float Text::preferredHeight() const {
    if (m_Text.empty()) return 0;
    TextGenerator generator;
    return generator.PreferredHeight(m_Text, settings());
}

}  // namespace bv
