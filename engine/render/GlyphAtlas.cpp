/*
 * Packs glyph bitmaps left to right into shelves on one texture page and remembers each place by
 * key. Add writes pixels and sets m_Changed; ApplyIfChanged has to follow before drawing. Pointers
 * from Find and Add stay good while glyphs are added, but not past a Reset, which Add itself may
 * trigger.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>

namespace bv {

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

const std::shared_ptr<Texture2D>& GlyphAtlas::texture() {
    if (!m_Texture) {
        m_Texture = Texture2D::Create(kSize, kSize, TextureFormat::RGBA32, false, "Font Atlas");
        m_Texture->Clear({255, 255, 255, 0});
        m_Texture->Apply(false);
    }
    return m_Texture;
}

const GlyphInfo* GlyphAtlas::Find(uint64_t key) const {
    auto it = m_Glyphs.find(key);
    return it == m_Glyphs.end() ? nullptr : &it->second;
}

void GlyphAtlas::Reset() {
    m_Glyphs.clear();
    m_ShelfX = m_ShelfY = 1;
    m_ShelfHeight = 0;
    ++m_Generation;
    if (m_Texture) {
        m_Texture->Clear({255, 255, 255, 0});
        // The cleared page has to be uploaded as well.
        m_Changed = true;
    }
}

const GlyphInfo* GlyphAtlas::Add(uint64_t key, const uint8_t* coverage, int width, int height, int pitch, float left,
                                 float top) {
    Texture2D& tex = *texture();
    const int pad = 1;
    // The largest bitmap is 1022 pixels a side, which fits exactly at (1, 1) after a Reset.
    if (width + 2 * pad > kSize || height + 2 * pad > kSize) return nullptr;
    // The gap of one pixel keeps filtering from picking up neighbours. After a 10 by 12 glyph at
    // (1, 1) the next starts at x = 12, and the next shelf at y = 14.
    if (m_ShelfX + width + pad > kSize) {
        m_ShelfX = 1;
        m_ShelfY += m_ShelfHeight + pad;
        m_ShelfHeight = 0;
    }
    if (m_ShelfY + height + pad > kSize) {
        // Full: start over; the caller's text rebuilds against the new generation.
        Reset();
    }
    int x = m_ShelfX, y = m_ShelfY;
    // Bitmap rows run top-down, texture rows bottom-up.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            tex.SetPixel(x + col, y + (height - 1 - row), {255, 255, 255, coverage[row * pitch + col]});
    m_ShelfX += width + pad;
    m_ShelfHeight = std::max(m_ShelfHeight, height);
    GlyphInfo info;
    info.uv = {float(x) / kSize, float(y) / kSize, float(width) / kSize, float(height) / kSize};
    info.left = left;
    info.top = top;
    info.width = float(width);
    info.height = float(height);
    m_Changed = true;
    return &(m_Glyphs[key] = info);
}

void GlyphAtlas::ApplyIfChanged() {
    if (m_Changed && m_Texture) m_Texture->Apply(false);
    m_Changed = false;
}

}  // namespace bv
