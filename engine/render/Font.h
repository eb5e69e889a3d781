#pragma once
// A font asset: TrueType/OpenType bytes shaped with HarfBuzz and rasterised with FreeType into
// the shared glyph atlas. Fonts are found by name among the registered ones; unknown names (and
// "Arial", the toolkit's default) use the engine's default font, DejaVu Sans. Characters a font
// lacks are taken from the fallback fonts (a CJK font when one is installed).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

struct GlyphInfo;

// One shaped glyph, in pixels at the size it was shaped with.
struct ShapedGlyph {
    class Font* font = nullptr;
    uint32_t glyph = 0;
    uint32_t codepoint = 0;  // of the character that starts this glyph's cluster
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;
};

struct FontMetrics {
    float ascender = 0;   // above the baseline, positive
    float descender = 0;  // below the baseline, positive
    float lineHeight = 0;
};

class Font : public Object {
public:
    ~Font() override;
    // Null with *error for bytes FreeType cannot open.
    static std::shared_ptr<Font> FromMemory(std::string name, std::vector<uint8_t> bytes, std::string* error = nullptr,
                                            int faceIndex = 0);
    static std::shared_ptr<Font> FromFile(const std::string& path, std::string name, std::string* error = nullptr,
                                          int faceIndex = 0);

    // The engine's font (null only when the font package is missing; logged once).
    static std::shared_ptr<Font> Default(bool bold = false);
    // A registered font of that name, else the default.
    static std::shared_ptr<Font> Find(std::string_view name, bool bold = false);
    // Makes a font findable by its name; "<name> Bold" is taken as its bold face.
    static void Register(std::shared_ptr<Font> font);
    static void Unregister(std::string_view name);
    // Makes a font findable under another name (its family, say) as well.
    static void RegisterAs(const std::string& name, std::shared_ptr<Font> font);
    // Fonts asked for characters the chosen font does not have, in order.
    static const std::vector<std::shared_ptr<Font>>& Fallbacks();

    std::string_view typeName() const override { return "Font"; }
    std::string familyName() const;
    bool HasCharacter(uint32_t codepoint) const;

    // Shapes text (UTF-32) at a pixel size; characters this font lacks come from a fallback.
    void Shape(std::u32string_view text, int pixelSize, std::vector<ShapedGlyph>& out);
    FontMetrics Metrics(int pixelSize);

    // Rasterises a glyph of this font into the atlas (once per size and weight).
    const GlyphInfo* RenderGlyph(uint32_t glyph, int pixelSize, bool emboldened);

private:
    Font(std::string name, std::vector<uint8_t> bytes);
    bool open(int faceIndex, std::string* error);
    void setSize(int pixelSize);
    void shapeRun(std::u32string_view text, int pixelSize, std::vector<ShapedGlyph>& out);

    std::vector<uint8_t> m_Bytes;
    void* m_Face = nullptr;    // FT_Face
    void* m_HbFont = nullptr;  // hb_font_t
    int m_Size = 0;
};

}  // namespace bv
