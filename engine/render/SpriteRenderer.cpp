/*
 * Turns the current sprite into one tinted, textured quad and hands it to the sink as a single
 * draw request; a sprite or texture that is not set draws nothing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace bv {

void SpriteRenderer::Render(RenderSink& sink, const Camera&) {
    if (!m_Sprite || !m_Sprite->texture()) return;
    static const uint32_t kIndices[6] = {0, 1, 2, 2, 3, 0};
    Rect r = m_Sprite->rect();
    float ppu = m_Sprite->pixelsPerUnit();
    Vector2 pivot = m_Sprite->pivot();
    float x0 = -pivot.x / ppu, y0 = -pivot.y / ppu;
    float x1 = (r.width - pivot.x) / ppu, y1 = (r.height - pivot.y) / ppu;
    // Swapping the edges mirrors the image inside the same rectangle. With x from -0.2 to 0.8, the
    // flipped quad still covers -0.2 to 0.8, so an off-centre pivot does not move the sprite.
    if (m_FlipX) std::swap(x0, x1);
    if (m_FlipY) std::swap(y0, y1);
    Rect uv = m_Sprite->uvRect();
    Color32 c = Color32::From(m_Color);
    m_Quad[0] = {{x0, y0, 0}, c, {uv.xMin(), uv.yMin()}, {}};
    m_Quad[1] = {{x0, y1, 0}, c, {uv.xMin(), uv.yMax()}, {}};
    m_Quad[2] = {{x1, y1, 0}, c, {uv.xMax(), uv.yMax()}, {}};
    m_Quad[3] = {{x1, y0, 0}, c, {uv.xMax(), uv.yMin()}, {}};
    DrawRequest request;
    request.vertices = m_Quad;
    request.indices = kIndices;
    request.model = transform()->localToWorldMatrix();
    request.texture = m_Sprite->texture().get();
    request.material = material().get();
    request.shader = DefaultShader::Sprite;
    sink.Draw(request);
}

}  // namespace bv
