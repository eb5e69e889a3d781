#pragma once
// Draws one canvas: walks its objects in sibling order, takes each graphic's mesh into canvas
// space, and merges neighbouring graphics that share texture, material, clip and stencil state
// into one draw. Masks write the stencil (children test it, the mask undoes it afterwards);
// rect masks clip in the shader. Nested canvases that sort on their own are drawn apart.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/gles/GlDrawer.h"

namespace bv {

class Canvas;
class GameObject;
class Graphic;

class CanvasDrawer {
public:
    explicit CanvasDrawer(GlDrawer& drawer) : m_Drawer(drawer) {}

    // viewProjection maps world space to clip space for the canvas's camera (or the screen).
    void DrawCanvas(Canvas& canvas, const Matrix4x4& viewProjection);
    void setBatching(bool on) { m_Batching = on; }
    bool batching() const { return m_Batching; }

private:
    struct Context {
        float alpha = 1;
        bool clip = false;
        Vector4 clipRect;
        int stencilDepth = 0;
    };
    void visit(GameObject* obj, Context ctx, bool isCanvasRoot);
    void clipTo(GameObject& obj, const class RectMask2D& rectMask, Context& ctx) const;
    void emit(Graphic& g, const Context& ctx, StencilMode stencil, int ref, bool colorWrite, bool alphaClip);
    void flush();

    GlDrawer& m_Drawer;
    bool m_Batching = true;
    Matrix4x4 m_ToCanvas;
    Matrix4x4 m_Mvp;
    DrawState m_Batch;
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

}  // namespace bv
