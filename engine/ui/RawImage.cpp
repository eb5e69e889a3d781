/*
 * Builds a quad of four vertices in the graphic's colour, and marks dirty what a change touches: a
 * new UV rectangle needs new vertices, a new texture the material as well. Setting an equal value
 * marks nothing.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "engine/core/RectTransform.h"

namespace bv {

void RawImage::setTexture(std::shared_ptr<Texture2D> texture) {
    if (texture == m_Texture) return;
    m_Texture = std::move(texture);
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::setUvRect(Rect r) {
    if (r == m_UvRect) return;
    m_UvRect = r;
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    Rect uv = m_UvRect;
    Color32 c = Color32::From(color());
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!m_Texture || !rt) return;
    // With both anchors on one point sizeDelta is the size itself. 256 texels at a UV width of 0.5
    // give 128.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({std::round(m_Texture->width() * m_UvRect.width), std::round(m_Texture->height() * m_UvRect.height)});
    SetAllDirty();
}

}  // namespace bv
