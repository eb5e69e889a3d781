/*
 * Turns a string into positioned glyph quads. Markup is parsed into styled runs, each run is
 * shaped into glyph items, the items are cut into lines and measured, and Populate places them in
 * the rectangle. The layout step leaves its items and lines in members that the measuring and
 * placing code reads next, so a new layout replaces the previous one. Best fit repeats the layout
 * at several sizes and then once more at the chosen one.
 */
#include "engine/render/TextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

namespace bv {

namespace {

// Code points the line breaker may split around without a space, mainly CJK ideographs, kana,
// Hangul syllables and full-width forms.
bool IsWide(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// The ideographic space 0x3000 counts as both space and wide. The no-break space 0xA0 is not
// listed, so it gives no break opportunity.
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named kNames[] = {
        {"black", {0, 0, 0, 1}},      {"blue", {0, 0, 1, 1}},        {"brown", {0.647f, 0.165f, 0.165f, 1}},
        {"cyan", {0, 1, 1, 1}},       {"green", {0, 0.502f, 0, 1}},  {"grey", {0.502f, 0.502f, 0.502f, 1}},
        {"lime", {0, 1, 0, 1}},       {"magenta", {1, 0, 1, 1}},     {"orange", {1, 0.647f, 0, 1}},
        {"purple", {0.502f, 0, 0.502f, 1}}, {"red", {1, 0, 0, 1}},   {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
    };
    for (const Named& n : kNames)
        if (name == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Strips one pair of matching quotes, then reads either '#' with exactly six or eight hex digits
// or a lower-case colour name. The output colour is written only on success.
bool ParseColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (v.empty()) return false;
    if (v[0] != '#') return NamedColor(v, out);
    std::string hex(v.substr(1));
    if (hex.size() != 6 && hex.size() != 8) return false;
    // Checked by hand because strtoul would also accept a sign, leading blanks or a 0x prefix, and
    // would stop quietly at a bad character.
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    unsigned long n = std::strtoul(hex.c_str(), nullptr, 16);
    // Six digits get an opaque alpha: FF8000 becomes FF8000FF, which gives red 1, green 128/255,
    // blue 0 and alpha 1.
    if (hex.size() == 6) n = (n << 8) | 0xFF;
    out = {float((n >> 24) & 0xFF) / 255, float((n >> 16) & 0xFF) / 255, float((n >> 8) & 0xFF) / 255, float(n & 0xFF) / 255};
    return true;
}

}  // namespace

std::u32string TextGenerator::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow; -1 marks a stray continuation byte
        // or an invalid lead.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The mask keeps the lead byte's payload bits. For E2 82 AC two bytes follow, so the value
        // starts at 2, becomes 0x82 and ends as 0x20AC.
        char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
        bool ok = extra >= 0 && i + size_t(extra) <= s.size() - 1;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);  // a broken sequence shows as the replacement character
            // Skips one byte only, so a good character after a broken lead survives: C3 41 gives
            // the replacement character and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// The top of the stack is the style in force; the stack holds one entry more than the list of open
// tags, with the base style at the bottom. A tag that is unknown, has a bad value or does not
// close the innermost open tag stays in the text as plain characters. Tags left open last to the
// end.
std::vector<RichRun> TextGenerator::ParseRichText(std::string_view text, const TextSettings& settings) {
    struct State {
        Color color;
        int size;
        bool bold, italic;
    };
    std::vector<State> stack{{settings.color, settings.fontSize, settings.bold, settings.italic}};
    std::vector<std::string> open;  // tag names, for matching closers
    std::vector<RichRun> runs;
    std::string plain;
    // Must run before the stack changes, since the text gathered so far belongs to the old style.
    // Decoding run by run cannot split a character, because '<' and '>' do not occur inside a
    // multi-byte UTF-8 sequence.
    auto flush = [&] {
        if (plain.empty()) return;
        const State& s = stack.back();
        runs.push_back({DecodeUtf8(plain), s.color, s.size, s.bold, s.italic});
        plain.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (settings.richText && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool closing = !tag.empty() && tag[0] == '/';
                std::string_view body = closing ? tag.substr(1) : tag;
                size_t eq = body.find('=');
                std::string name(body.substr(0, eq));
                std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
                bool known = name == "b" || name == "i" || name == "size" || name == "color";
                if (known && closing && !open.empty() && open.back() == name) {
                    flush();
                    open.pop_back();
                    stack.pop_back();
                    i = close;
                    continue;
                }
                if (known && !closing) {
                    State next = stack.back();
                    bool ok = true;
                    if (name == "b") next.bold = eq == std::string_view::npos;
                    if (name == "i") next.italic = eq == std::string_view::npos;
                    if (name == "size") {
                        // atoi reads leading digits and gives 0 when there are none, so 20px means
                        // 20, while an empty or non-numeric size is refused.
                        int v = std::atoi(std::string(value).c_str());
                        ok = v > 0;
                        next.size = v;
                    }
                    if (name == "color") ok = ParseColor(value, next.color);
                    // Bold and italic take no value; with one, the tag is shown as text.
                    if (ok && (name == "b" || name == "i") && eq != std::string_view::npos) ok = false;
                    if (ok) {
                        flush();
                        stack.push_back(next);
                        open.push_back(name);
                        i = close;
                        continue;
                    }
                }
            }
        }
        // Only the '<' of a rejected tag is added and scanning resumes right after it, so a valid
        // tag that starts before the same '>' is still found.
        plain.push_back(text[i]);
    }
    flush();
    return runs;
}

// Fills m_Items and m_Lines at the given base size, which best fit varies while the settings keep
// the requested one. Callers must not use the lines after a false result. Text without glyphs
// still yields one empty line.
bool TextGenerator::layout(std::string_view text, const TextSettings& settings, int size, bool wrap) {
    m_Items.clear();
    m_Lines.clear();
    TextSettings s = settings;
    float scale = settings.fontSize > 0 ? float(size) / float(settings.fontSize) : 1.0f;
    s.fontSize = size;
    std::vector<RichRun> runs = ParseRichText(text, s);
    std::vector<ShapedGlyph> shaped;
    // Break markers: an item index where a hard line break falls.
    std::vector<size_t> hardBreaks;
    for (RichRun& run : runs) {
        // The base size has already been replaced by the size being tried, so only sizes set by
        // tags are scaled. With fontSize 20 and 10 being tried, a tag of 40 gives 20. The result
        // is at least 1.
        int runSize = std::max(1, int(std::lround(float(run.size == size ? size : run.size) * (run.size == size ? 1 : scale))));
        std::shared_ptr<Font> font = Font::Find(settings.fontName, run.bold);
        if (!font) return false;
        // Getting the same font for bold and regular means there is no separate bold face, so
        // boldness is left to glyph rendering. Glyphs that shaping took from another font are
        // excluded below.
        bool synthBold = run.bold && font == Font::Find(settings.fontName, false);
        Color32 color = Color32::From(run.color);
        size_t start = 0;
        // Runs one step past the end so that the text after the last newline is shaped too. The
        // newline itself does not become an item.
        for (size_t i = 0; i <= run.text.size(); ++i) {
            if (i < run.text.size() && run.text[i] != '\n') continue;
            shaped.clear();
            font->Shape(std::u32string_view(run.text).substr(start, i - start), runSize, shaped);
            for (const ShapedGlyph& g : shaped)
                m_Items.push_back({g.font, g.glyph, g.codepoint, g.advance, g.xOffset, g.yOffset, runSize,
                                   synthBold && g.font == font.get(), run.italic, color});
            // Stored as an item index because shaping need not give one glyph per character. Two
            // newlines in a row store the same index twice.
            if (i < run.text.size()) hardBreaks.push_back(m_Items.size());
            start = i + 1;
        }
    }
    // Lines: greedy, breaking at the last opportunity before the limit.
    const float limit = settings.rect.width;
    size_t hb = 0;
    Line line;
    line.begin = 0;
    size_t lastBreak = 0;  // item index after which a break is allowed (0: none yet)
    float pen = 0;
    auto finish = [&](size_t end) {
        line.end = end;
        m_Lines.push_back(line);
        line = {};
        line.begin = end;
        lastBreak = 0;
        pen = 0;
    };
    for (size_t i = 0; i < m_Items.size(); ++i) {
        // A loop rather than a single test: each repeated index closes one more, empty, line.
        while (hb < hardBreaks.size() && hardBreaks[hb] == i) {
            finish(i);
            ++hb;
        }
        const Item& it = m_Items[i];
        bool space = IsSpace(it.codepoint), wide = IsWide(it.codepoint);
        if (wide && i > line.begin) lastBreak = i;  // East Asian text breaks before any character
        // Spaces may hang past the limit, as trailing ones are not measured. Requiring an item
        // already on the line guarantees progress when the rectangle is narrower than one glyph.
        if (wrap && !space && pen + it.advance > limit + 0.01f && i > line.begin) {
            size_t at = lastBreak > line.begin ? lastBreak : i;
            finish(at);
            // Items after the break move to the new line, so their widths are added back to the
            // pen that finish reset. With advances of 10, a limit of 50 and "aaa bbb", the second
            // b overflows at 60; the line ends after the space and the pen restarts at 10.
            for (size_t k = at; k < i; ++k) pen += m_Items[k].advance;
        }
        pen += it.advance;
        if (space || wide) lastBreak = i + 1;
    }
    // Breaks at the very end were not reached by the loop above, so text ending in a newline gets
    // a final empty line.
    for (; hb < hardBreaks.size(); ++hb) finish(hardBreaks[hb]);
    finish(m_Items.size());
    // Measure: widths without trailing spaces, heights from the largest size on the line.
    std::shared_ptr<Font> base = Font::Find(settings.fontName, settings.bold);
    for (Line& l : m_Lines) {
        float w = 0, trailing = 0;
        for (size_t k = l.begin; k < l.end; ++k) {
            w += m_Items[k].advance;
            // Restarts at every visible character, so only the spaces after the last one are
            // subtracted.
            trailing = IsSpace(m_Items[k].codepoint) ? trailing + m_Items[k].advance : 0;
        }
        l.width = w - trailing;
        int biggest = 0;
        for (size_t k = l.begin; k < l.end; ++k) biggest = std::max(biggest, m_Items[k].size);
        // An empty line has no items to measure and takes the base size, which keeps blank lines
        // tall.
        if (biggest == 0) biggest = size;
        FontMetrics m = base->Metrics(biggest);
        l.ascender = m.ascender;
        l.descender = m.descender;
        l.height = m.lineHeight;
    }
    return true;
}

float TextGenerator::totalHeight(float lineSpacing) const {
    float h = 0;
    for (const Line& l : m_Lines) h += l.height * lineSpacing;
    return h;
}

// Newlines still split the text here. The size is fontSize even when best fit is on.
float TextGenerator::PreferredWidth(std::string_view text, const TextSettings& settings) {
    if (!layout(text, settings, settings.fontSize, false)) return 0;
    float w = 0;
    for (const Line& l : m_Lines) w = std::max(w, l.width);
    return text.empty() ? 0 : w;
}

float TextGenerator::PreferredHeight(std::string_view text, const TextSettings& settings) {
    if (text.empty() || !layout(text, settings, settings.fontSize, settings.wrap)) return 0;
    return totalHeight(settings.lineSpacing);
}

bool TextGenerator::Populate(std::string_view text, const TextSettings& settings, std::vector<TextQuad>& quads) {
    quads.clear();
    m_LineCount = 0;
    int size = std::max(settings.fontSize, 0);
    if (settings.bestFit) {
        // The largest size in [min, max] whose layout fits the rectangle.
        int lo = std::max(1, settings.minSize), hi = std::max(lo, settings.maxSize);
        size = lo;
        // Binary search that relies on larger text not fitting once a smaller size has failed.
        // From 10..40 it tries 25; if that fits it tries 33, and if that fails it goes on in
        // 26..32. When nothing fits, the minimum size is kept.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (!layout(text, settings, mid, settings.wrap)) return false;
            float widest = 0;
            for (const Line& l : m_Lines) widest = std::max(widest, l.width);
            bool fits = totalHeight(settings.lineSpacing) <= settings.rect.height + 0.01f &&
                        widest <= settings.rect.width + 0.01f;
            if (fits) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    m_SizeUsed = size;
    if (size == 0 || text.empty()) return true;
    // Needed even after best fit, since the last size the search tried may not be the one it
    // chose.
    if (!layout(text, settings, size, settings.wrap)) return false;
    const Rect& r = settings.rect;
    // Alignment 5, for example, gives column 2 (right) and row 1 (middle).
    int h = settings.alignment % 3, v = settings.alignment / 3;
    // Vertical truncation drops the lines that do not fit whole.
    size_t shown = m_Lines.size();
    if (settings.truncate) {
        float used = 0;
        shown = 0;
        for (const Line& l : m_Lines) {
            // The same measure best fit uses, so a text it sized is never cut.
            if (used + l.height * settings.lineSpacing > r.height + 0.01f) break;
            used += l.height * settings.lineSpacing;
            ++shown;
        }
    }
    float block = 0;
    for (size_t i = 0; i < shown; ++i) block += m_Lines[i].height * settings.lineSpacing;
    // y grows upwards and lines are placed downwards from here. In a rectangle 100 high starting
    // at 0, a block of 40 starts at 100, 70 or 40 for upper, middle and lower.
    float top = v == 0 ? r.yMax() : v == 1 ? r.yMax() - (r.height - block) / 2 : r.yMin() + block;
    auto& atlas = GlyphAtlas::instance();
    // Read before the first glyph is rendered: a later change means that UVs already copied into
    // the quads refer to a cleared page. The limit of two passes keeps the loop finite.
    uint32_t generation = atlas.generation();
    for (int attempt = 0; attempt < 2; ++attempt) {
        quads.clear();
        float y = top;
        for (size_t li = 0; li < shown; ++li) {
            const Line& l = m_Lines[li];
            float baseline = std::round(y - l.ascender);
            float x = h == 0 ? r.xMin() : h == 1 ? r.xMin() + (r.width - l.width) / 2 : r.xMax() - l.width;
            x = std::round(x);
            float pen = 0;
            for (size_t k = l.begin; k < l.end; ++k) {
                const Item& it = m_Items[k];
                const GlyphInfo* g = it.font->RenderGlyph(it.glyph, it.size, it.bold);
                // Glyphs without a bitmap, such as spaces, add no quad but still move the pen.
                if (g && g->width > 0 && g->height > 0) {
                    float gx = x + pen + it.xOffset + g->left, gy = baseline + it.yOffset + g->top;
                    // Italic slants the quad by moving its top edge right by a fifth of the
                    // glyph's height: 2 units for a glyph 10 high.
                    float shear = it.italic ? g->height * 0.2f : 0;
                    TextQuad q;
                    q.corners[0] = {gx + shear, gy};
                    q.corners[1] = {gx + g->width + shear, gy};
                    q.corners[2] = {gx + g->width, gy - g->height};
                    q.corners[3] = {gx, gy - g->height};
                    q.uv = g->uv;
                    q.color = it.color;
                    quads.push_back(q);
                }
                pen += it.advance;
            }
            y -= l.height * settings.lineSpacing;
        }
        // The page filled up half way and was cleared: lay the glyphs out again on the new page.
        if (atlas.generation() == generation) break;
        generation = atlas.generation();
    }
    atlas.ApplyIfChanged();
    m_LineCount = int(shown);
    return true;
}

}  // namespace bv
