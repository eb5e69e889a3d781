#pragma once
// A graphic that draws a rectangle of a texture given in normalised texture coordinates (render
// targets, captured screens, loose textures that are not sprites).
#include <memory>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace bv {

class RawImage : public Graphic {
public:
    RawImage() = default;
    std::string_view typeName() const override { return "RawImage"; }

    const std::shared_ptr<Texture2D>& texture() const { return m_Texture; }
    void setTexture(std::shared_ptr<Texture2D> texture);
    Rect uvRect() const { return m_UvRect; }
    void setUvRect(Rect r);
    std::shared_ptr<Texture2D> mainTexture() const override { return m_Texture; }

    // Sizes the rectangle to the texels under uvRect; nothing without a texture.
    void SetNativeSize();

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> m_Texture;
    Rect m_UvRect{0, 0, 1, 1};
};

}  // namespace bv
