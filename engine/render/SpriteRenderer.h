#pragma once
// Draws a sprite in the scene: its rectangle in world units around its pivot, tinted by a colour.
#include <memory>
#include <string_view>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace bv {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    std::string_view typeName() const override { return "SpriteRenderer"; }

    const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
    void setSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }
    Color color() const { return m_Color; }
    void setColor(Color c) { m_Color = c; }
    bool flipX() const { return m_FlipX; }
    void setFlipX(bool v) { m_FlipX = v; }
    bool flipY() const { return m_FlipY; }
    void setFlipY(bool v) { m_FlipY = v; }

    void Render(RenderSink& sink, const Camera& camera) override;

private:
    std::shared_ptr<Sprite> m_Sprite;
    Color m_Color = Color::white();
    bool m_FlipX = false;
    bool m_FlipY = false;
    DrawVertex m_Quad[4];
};

}  // namespace bv
