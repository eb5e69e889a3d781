/*
 * Turns a tree of UI objects into a short run of draws. DrawCanvas sets up the canvas matrices and
 * starts a depth-first walk, in which visit hands fade, clip and stencil depth down by value so
 * that siblings cannot affect each other. For each graphic, emit appends its mesh in canvas space
 * to the shared vertex and index vectors, and flush passes them to the GlDrawer when the draw
 * state changes. Submission order is paint order, so a pending batch has to go out before a
 * different one starts.
 */
#include "engine/render/gles/CanvasDrawer.h"

#include <algorithm>

#include "engine/content/Material.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"

namespace bv {

// One matrix serves the whole canvas because emit moves the vertices into canvas space first; a
// matrix per graphic would stop sameBatch from merging them. The closing flush submits the last
// batch, which no later state change would push out.
void CanvasDrawer::DrawCanvas(Canvas& canvas, const Matrix4x4& viewProjection) {
    Matrix4x4 canvasToWorld = canvas.transform()->localToWorldMatrix();
    m_ToCanvas = canvasToWorld.inverse();
    m_Mvp = viewProjection * canvasToWorld;
    m_Vertices.clear();
    m_Indices.clear();
    Context ctx;
    // Groups above the canvas still fade it.
    ctx.alpha = canvas.gameObject()->parent() ? CanvasGroup::EffectiveAlpha(canvas.gameObject()->parent()) : 1.0f;
    visit(canvas.gameObject(), ctx, true);
    flush();
}

// Reads all components before drawing, so a group or rect mask also applies to the object's own
// graphic, whatever the component order. A mask without an active graphic has no shape to write,
// and its children are drawn as if it were not there.
void CanvasDrawer::visit(GameObject* obj, Context ctx, bool isCanvasRoot) {
    if (!obj->activeInHierarchy()) return;
    // One pass over the components: this runs for every UI object every frame.
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    for (const auto& c : obj->components()) {
        Component* comp = c.get();
        // Type bits, not dynamic_cast: controls with several handler bases make those casts slow.
        const uint32_t bits = comp->typeBits();
        if (!bits) continue;
        if (bits & ui_bits::kGraphic) {
            auto* g = static_cast<Graphic*>(comp);
            if (!graphic && g->isActiveAndEnabled()) graphic = g;
        } else if (bits & ui_bits::kCanvas) {
            auto* nested = static_cast<Canvas*>(comp);
            // Returning here leaves out the whole subtree. The canvas being drawn is let through,
            // as it may override sorting itself.
            if (!isCanvasRoot && nested->enabled() && nested->overrideSorting()) return;
        } else if (bits & ui_bits::kCanvasGroup) {
            auto* group = static_cast<CanvasGroup*>(comp);
            // Fades multiply down the tree: 0.5 from above and 0.4 here give 0.2, or 0.4 when
            // parent groups are ignored.
            if (group->enabled()) ctx.alpha = (group->ignoreParentGroups() ? 1.0f : ctx.alpha) * group->alpha();
        } else if (bits & ui_bits::kMask) {
            auto* m = static_cast<Mask*>(comp);
            if (!mask && m->isActiveAndEnabled()) mask = m;
        } else if (bits & ui_bits::kRectMask2D) {
            auto* rectMask = static_cast<RectMask2D*>(comp);
            if (rectMask->enabled()) clipTo(*obj, *rectMask, ctx);
        }
    }
    const int depth = ctx.stencilDepth;
    const StencilMode test = depth > 0 ? StencilMode::Test : StencilMode::Off;
    if (mask && graphic) {
        // Write the mask's shape into the stencil one level deeper, draw the children at that
        // level, then take the level back off over the same shape.
        emit(*graphic, ctx, StencilMode::Increment, depth, mask->showMaskGraphic(), true);
        Context inner = ctx;
        inner.stencilDepth = depth + 1;
        for (size_t i = 0; i < obj->childCount(); ++i) visit(obj->child(i), inner, false);
        // Uses the same mesh, clip and alpha test as the Increment pass, so it hits the same
        // pixels. From depth 0 these go to 1, the children draw where the value is 1, and this
        // pass returns them to 0 for the siblings that follow. Colour is off so the mask does not
        // paint over its children.
        emit(*graphic, ctx, StencilMode::Decrement, depth + 1, false, true);
        return;
    }
    // Children are visited even at alpha 0, since a group below that ignores its parents starts
    // again from 1.
    if (graphic && ctx.alpha > 0) emit(*graphic, ctx, test, depth, true, false);
    for (size_t i = 0; i < obj->childCount(); ++i) visit(obj->child(i), ctx, false);
}

// Clips to the box around the four corners in canvas space, which is what the shaders compare
// v_local with, so a rotated mask clips to its bounding box. Positive padding moves the edges
// inward: 0..100 with pad.x 10 and pad.z 20 leaves 10..80. Nested masks intersect; if they do not
// overlap, a minimum ends up above its maximum and the shader's test discards every pixel.
void CanvasDrawer::clipTo(GameObject& obj, const RectMask2D& rectMask, Context& ctx) const {
    Vector3 corners[4];
    obj.rectTransform()->GetWorldCorners(corners);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector3 c : corners) {
        Vector3 p = m_ToCanvas.MultiplyPoint3x4(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    Vector4 pad = rectMask.padding();
    Vector4 r{x0 + pad.x, y0 + pad.y, x1 - pad.z, y1 - pad.w};
    if (ctx.clip)
        r = {std::max(r.x, ctx.clipRect.x), std::max(r.y, ctx.clipRect.y), std::min(r.z, ctx.clipRect.z),
             std::min(r.w, ctx.clipRect.w)};
    ctx.clip = true;
    ctx.clipRect = r;
}

void CanvasDrawer::emit(Graphic& g, const Context& ctx, StencilMode stencil, int ref, bool colorWrite, bool alphaClip) {
    g.EnsureMesh();
    const VertexHelper& mesh = g.mesh();
    if (mesh.currentVertCount() == 0 || mesh.currentIndexCount() == 0) return;
    DrawState state;
    state.program = m_Drawer.ProgramFor(g.material().get(), DefaultShader::UI);
    state.material = dynamic_cast<const Material*>(g.material().get());
    state.texture = g.mainTexture().get();
    state.mvp = m_Mvp;
    state.clip = ctx.clip;
    state.clipRect = ctx.clipRect;
    state.stencil = stencil;
    state.stencilRef = ref;
    state.colorWrite = colorWrite;
    state.alphaClip = alphaClip;
    // The flush must come before the assignment, because it submits the collected vertices with
    // the old m_Batch. With no vertices collected, m_Batch may be left over from earlier work, so
    // the new state is taken regardless.
    if (!m_Batching || !state.sameBatch(m_Batch) || m_Vertices.empty()) {
        flush();
        m_Batch = state;
    }
    Matrix4x4 toCanvas = m_ToCanvas * g.transform()->localToWorldMatrix();
    uint32_t base = uint32_t(m_Vertices.size());
    const Color tint = g.canvasRendererColor();
    const bool tinted = !(tint == Color::white());
    for (const UIVertex& v : mesh.vertices()) {
        DrawVertex d;
        d.position = toCanvas.MultiplyPoint3x4(v.position);
        d.color = tinted ? Color32::From(v.color.toColor() * tint) : v.color;
        // Adding 0.5 rounds to the nearest step: 255 at alpha 0.5 becomes 128, not 127.
        if (ctx.alpha < 1) d.color.a = uint8_t(float(d.color.a) * ctx.alpha + 0.5f);
        d.uv0 = v.uv0;
        d.uv1 = v.uv1;
        m_Vertices.push_back(d);
    }
    const uint32_t n = uint32_t(mesh.currentVertCount());
    const auto& idx = mesh.indices();
    // An index of n or more would, once shifted by base, point at another graphic's vertices in
    // the batch, so its triangle is dropped. One or two indices left over at the end are ignored.
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        if (idx[t] < n && idx[t + 1] < n && idx[t + 2] < n)
            m_Indices.insert(m_Indices.end(), {base + idx[t], base + idx[t + 1], base + idx[t + 2]});
}

void CanvasDrawer::flush() {
    if (!m_Vertices.empty() && !m_Indices.empty()) m_Drawer.Submit(m_Batch, m_Vertices, m_Indices);
    m_Vertices.clear();
    m_Indices.clear();
}

}  // namespace bv
