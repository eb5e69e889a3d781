#pragma once
// The one texture every text draws from: glyph coverage in the alpha channel of a white RGBA
// page, packed in shelves. When the page is full it is cleared and its generation goes up, so
// texts built against the old page rebuild (and put back only the glyphs still in use).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace bv {

struct GlyphInfo {
    Rect uv;          // in the atlas page
    float left = 0;   // bitmap offset from the pen, pixels
    float top = 0;    // bitmap top above the baseline, pixels
    float width = 0;
    float height = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 1024;
    static GlyphAtlas& instance();

    const std::shared_ptr<Texture2D>& texture();
    uint32_t generation() const { return m_Generation; }

    const GlyphInfo* Find(uint64_t key) const;
    // Copies an 8-bit coverage bitmap in; null when it is larger than a page.
    const GlyphInfo* Add(uint64_t key, const uint8_t* coverage, int width, int height, int pitch, float left, float top);
    // Uploads what was added since the last call (one upload per text rebuild, not per glyph).
    void ApplyIfChanged();
    // Empties the page (tests; and when it is full).
    void Reset();
    size_t glyphCount() const { return m_Glyphs.size(); }

private:
    std::shared_ptr<Texture2D> m_Texture;
    std::unordered_map<uint64_t, GlyphInfo> m_Glyphs;
    int m_ShelfX = 1, m_ShelfY = 1, m_ShelfHeight = 0;
    uint32_t m_Generation = 1;
    bool m_Changed = false;
};

}  // namespace bv
