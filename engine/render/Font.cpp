/*
 * Opens font bytes as a FreeType face with a HarfBuzz font on top, turns text into positioned
 * glyphs and puts their bitmaps into the shared atlas. Shape splits text by covering font and
 * hands each stretch to shapeRun; each resulting ShapedGlyph names the font whose RenderGlyph has
 * to draw it, since glyph numbers mean something only within their own font. A face has one
 * current size, so Metrics, shapeRun and RenderGlyph call setSize before they read from it.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"

namespace bv {

namespace {

// Started once, on first use. A failed start leaves null for good, and open then reports an error
// for each font.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) Log::Error("text: FreeType does not start");
        return lib;
    }();
    return library;
}

// The transparent std::less<> lets Find and Unregister search with a string_view without building
// a string.
std::map<std::string, std::shared_ptr<Font>, std::less<>>& Registered() {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    return fonts;
}

const char* kDefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Tried in order for characters the chosen font lacks; missing files are skipped.
const char* kFallbackFiles[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

std::shared_ptr<Font> LoadSystem(const char* path, const char* name) {
    std::string error;
    auto font = Font::FromFile(path, name, &error);
    if (!font) Log::Error("text: the font " + std::string(path) + " cannot be used: " + error);
    return font;
}

}  // namespace

Font::Font(std::string name, std::vector<uint8_t> bytes) : Object(std::move(name)), m_Bytes(std::move(bytes)) {}

// The HarfBuzz font holds its own reference to the face, so both have to be released. m_Bytes is
// destroyed only after this body has run, when the face no longer needs it.
Font::~Font() {
    if (m_HbFont) hb_font_destroy(static_cast<hb_font_t*>(m_HbFont));
    if (m_Face) FT_Done_Face(static_cast<FT_Face>(m_Face));
}

std::shared_ptr<Font> Font::FromMemory(std::string name, std::vector<uint8_t> bytes, std::string* error, int faceIndex) {
    // Plain new, because make_shared cannot reach the private constructor.
    std::shared_ptr<Font> font(new Font(std::move(name), std::move(bytes)));
    std::string why;
    if (!font->open(faceIndex, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string name, std::string* error, int faceIndex) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromMemory(std::move(name), std::move(bytes), error, faceIndex);
}

bool Font::open(int faceIndex, std::string* error) {
    if (!Library()) {
        *error = "FreeType is not available";
        return false;
    }
    FT_Face face = nullptr;
    // FreeType reads the bytes in place instead of copying them, so m_Bytes must not change while
    // the face lives.
    FT_Error e = FT_New_Memory_Face(Library(), m_Bytes.data(), FT_Long(m_Bytes.size()), faceIndex, &face);
    if (e != 0 || !face) {
        *error = "not a font FreeType can open (error " + std::to_string(e) + ")";
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        *error = "the font has no outlines";
        return false;
    }
    m_Face = face;
    // m_Size starts at 0, so this really sets a size. It comes before the HarfBuzz font is
    // created, because that takes its scale from the face's current size.
    setSize(16);
    m_HbFont = hb_ft_font_create_referenced(face);
    return true;
}

void Font::setSize(int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize == m_Size) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_Face), 0, FT_UInt(pixelSize));
    // HarfBuzz keeps the scale it took from the face, so without this call advances would stay
    // those of the old size. During open there is no HarfBuzz font yet.
    if (m_HbFont) hb_ft_font_changed(static_cast<hb_font_t*>(m_HbFont));
    m_Size = pixelSize;
}

std::shared_ptr<Font> Font::Default(bool bold) {
    // Loaded even when bold is asked for, so that it can stand in for a bold file that does not
    // load. Each file is tried once; a failure stays null.
    static std::shared_ptr<Font> regular = LoadSystem(kDefaultRegular, "DejaVu Sans");
    if (!bold) return regular;
    static std::shared_ptr<Font> boldFace = LoadSystem(kDefaultBold, "DejaVu Sans Bold");
    return boldFace ? boldFace : regular;
}

// For "Foo" in bold the order is "Foo Bold", then "Foo", then the default bold: a registered
// regular face wins over the default font's bold one.
std::shared_ptr<Font> Font::Find(std::string_view name, bool bold) {
    auto& fonts = Registered();
    if (bold) {
        auto it = fonts.find(std::string(name) + " Bold");
        if (it != fonts.end()) return it->second;
    }
    auto it = fonts.find(name);
    if (it != fonts.end()) return it->second;
    return Default(bold);
}

void Font::Register(std::shared_ptr<Font> font) {
    if (font) Registered()[font->name()] = std::move(font);
}

void Font::RegisterAs(const std::string& name, std::shared_ptr<Font> font) {
    if (font && !name.empty()) Registered()[name] = std::move(font);
}

void Font::Unregister(std::string_view name) {
    auto& fonts = Registered();
    if (auto it = fonts.find(name); it != fonts.end()) fonts.erase(it);
}

const std::vector<std::shared_ptr<Font>>& Font::Fallbacks() {
    // Built when Shape first meets a character its font lacks, or on an earlier direct call. Files
    // that exist but do not open are left out silently.
    static std::vector<std::shared_ptr<Font>> fallbacks = [] {
        std::vector<std::shared_ptr<Font>> out;
        for (const char* path : kFallbackFiles)
            if (std::filesystem::exists(path))
                if (auto f = Font::FromFile(path, std::filesystem::path(path).stem().string())) out.push_back(f);
        return out;
    }();
    return fallbacks;
}

std::string Font::familyName() const {
    auto* face = static_cast<FT_Face>(m_Face);
    return face && face->family_name ? face->family_name : name();
}

bool Font::HasCharacter(uint32_t codepoint) const {
    return FT_Get_Char_Index(static_cast<FT_Face>(m_Face), codepoint) != 0;
}

FontMetrics Font::Metrics(int pixelSize) {
    setSize(pixelSize);
    auto* face = static_cast<FT_Face>(m_Face);
    FontMetrics m;
    // FreeType gives sizes in 1/64 pixel, so 1216 means 19 pixels. Its descender is negative below
    // the baseline, hence the sign change on the next line.
    m.ascender = float(face->size->metrics.ascender) / 64.0f;
    m.descender = -float(face->size->metrics.descender) / 64.0f;
    m.lineHeight = float(face->size->metrics.height) / 64.0f;
    return m;
}

void Font::shapeRun(std::u32string_view text, int pixelSize, std::vector<ShapedGlyph>& out) {
    setSize(pixelSize);
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole run is added from offset 0, so each cluster value is an index into text.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(static_cast<hb_font_t*>(m_HbFont), buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.font = this;
        // After shaping, HarfBuzz's codepoint field holds a glyph number, not a character. The
        // character is found through the cluster: an "fi" ligature is one glyph whose cluster
        // points at the "f".
        g.glyph = info[i].codepoint;
        g.codepoint = info[i].cluster < text.size() ? text[info[i].cluster] : 0;
        g.advance = float(pos[i].x_advance) / 64.0f;
        g.xOffset = float(pos[i].x_offset) / 64.0f;
        g.yOffset = float(pos[i].y_offset) / 64.0f;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
}

void Font::Shape(std::u32string_view text, int pixelSize, std::vector<ShapedGlyph>& out) {
    // Split into stretches that one font covers; a character no font has stays with this one
    // (it shows this font's missing-glyph box).
    size_t start = 0;
    Font* current = nullptr;
    auto fontFor = [&](char32_t c) -> Font* {
        // Control characters stay with this font, so a line break or tab does not split a run or
        // search the fallbacks.
        if (c < 0x20 || HasCharacter(c)) return this;
        for (const auto& f : Fallbacks())
            if (f->HasCharacter(c)) return f.get();
        return this;
    };
    // Runs one step past the end to flush the last stretch. With "ab", one fallback character and
    // "c", the flushes happen at i = 2, 3 and 4 and cover [0,2), [2,3) and [3,4). Empty text
    // flushes nothing, as current is still null.
    for (size_t i = 0; i <= text.size(); ++i) {
        Font* f = i < text.size() ? fontFor(text[i]) : nullptr;
        if (i == text.size() || (current && f != current)) {
            if (current && i > start) current->shapeRun(text.substr(start, i - start), pixelSize, out);
            start = i;
        }
        current = f;
    }
}

const GlyphInfo* Font::RenderGlyph(uint32_t glyph, int pixelSize, bool emboldened) {
    auto& atlas = GlyphAtlas::instance();
    // Bit 0 is the weight, the size starts at bit 1, the glyph at bit 17 and the font's instance
    // id at bit 40, so equal glyph numbers from two fonts get different entries.
    uint64_t key = (uint64_t(uint32_t(GetInstanceID())) << 40) ^ (uint64_t(glyph) << 17) ^ (uint64_t(pixelSize) << 1) ^
                   (emboldened ? 1u : 0u);
    if (const GlyphInfo* g = atlas.Find(key)) return g;
    setSize(pixelSize);
    auto* face = static_cast<FT_Face>(m_Face);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) != 0) return nullptr;
    // The strength is in 1/64 pixel: 24 pixels give 64, one full pixel, and 16 give 42, about two
    // thirds.
    if (emboldened && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&face->glyph->outline, FT_Pos(pixelSize * 64 / 24));
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;
    static const uint8_t kEmpty = 0;
    // A blank glyph such as a space may have no buffer. It is still added, with zero size, so the
    // next call finds it in the atlas.
    return atlas.Add(key, bm.buffer ? bm.buffer : &kEmpty, int(bm.width), int(bm.rows), bm.pitch,
                     float(face->glyph->bitmap_left), float(face->glyph->bitmap_top));
}

}  // namespace bv
