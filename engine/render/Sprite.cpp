/*
 * Checks the texture, rect and scale before a sprite is built, and converts its pixel rect to
 * texture coordinates on request. The checks are in Create alone; the constructor stores what it
 * is given.
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/core/Log.h"

namespace bv {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    if (!texture || texture->isDestroyed()) {
        Log::Error("Sprite.Create: no texture");
        return nullptr;
    }
    // Comparisons with NaN are false, so a NaN rect would pass the range tests below without this
    // check.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height);
    if (!finite || rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.xMax() > float(texture->width()) || rect.yMax() > float(texture->height())) {
        Log::Error("Sprite.Create: rect " + ToString(rect) + " is outside texture '" + texture->name() + "' of " +
                   std::to_string(texture->width()) + " x " + std::to_string(texture->height()));
        return nullptr;
    }
    // The negated test refuses zero, negatives and NaN, and isfinite stops infinity; boundsSize
    // later divides by this value.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        Log::Error("Sprite.Create: pixelsPerUnit must be above 0, got " + std::to_string(pixelsPerUnit));
        return nullptr;
    }
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border)
    : m_Texture(std::move(texture)), m_Rect(rect), m_Pivot(pivot), m_PixelsPerUnit(pixelsPerUnit), m_Border(border) {}

// Nothing is cached: x = 32 and width = 64 on a texture 128 wide give 0.25 and 0.5, and after it
// grows to 256 they give 0.125 and 0.25.
Rect Sprite::uvRect() const {
    if (!m_Texture) return {};
    const float w = float(m_Texture->width());
    const float h = float(m_Texture->height());
    return {m_Rect.x / w, m_Rect.y / h, m_Rect.width / w, m_Rect.height / h};
}

}  // namespace bv
