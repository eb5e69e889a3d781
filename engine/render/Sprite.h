#pragma once
// A sprite asset: a rectangle of a texture with a pivot and a pixels-per-unit scale. It shares its
// texture (runtime atlas pages are shared by many sprites and may grow after the sprite is made).
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"

namespace bv {

class Sprite : public Object {
public:
    // rect is in the texture's pixels ((0, 0) bottom-left) and must lie inside it; pivot is
    // normalised to the rect (0.5, 0.5 = centre); border is left, bottom, right, top in pixels.
    // Returns null and logs the reason for a null texture, a rect outside it or pixelsPerUnit <= 0.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f, Vector4 border = {});

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, Vector4 border);

    std::string_view typeName() const override { return "Sprite"; }
    const std::shared_ptr<Texture2D>& texture() const { return m_Texture; }
    Rect rect() const { return m_Rect; }
    // Where the pixels are on the texture; the same as rect for sprites that are not tight-packed.
    Rect textureRect() const { return m_Rect; }
    // Pivot in pixels from the rect's bottom-left corner.
    Vector2 pivot() const { return {m_Pivot.x * m_Rect.width, m_Pivot.y * m_Rect.height}; }
    Vector2 normalizedPivot() const { return m_Pivot; }
    Vector4 border() const { return m_Border; }
    float pixelsPerUnit() const { return m_PixelsPerUnit; }
    // Size in world units.
    Vector2 boundsSize() const { return {m_Rect.width / m_PixelsPerUnit, m_Rect.height / m_PixelsPerUnit}; }
    // textureRect divided by the texture's current size; it changes when the texture is resized.
    Rect uvRect() const;

private:
    std::shared_ptr<Texture2D> m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;
    float m_PixelsPerUnit = 100.0f;
    Vector4 m_Border;
};

}  // namespace bv
