/*
 * Tracks what changed on a drawn element and turns it into at most one queued graphic rebuild and
 * one queued layout rebuild at a time. Setters mark and queue; the registry later calls back,
 * which clears the queued flag and does the work. The mesh can also be refreshed ahead of that by
 * the renderer, and both paths share the same build step. The tint is separate: it is computed
 * from a clock on request and marks nothing dirty.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"

namespace bv {

double Graphic::tintClock() const { return m_TintUnscaled ? Time::unscaledTime() : Time::time(); }

// With a start at 10 s and a duration of 0.5 s, a clock of 10.2 gives t = 0.4, so the colour is
// 40% of the way. A clock before the start is held at the first colour.
Color Graphic::canvasRendererColor() const {
    if (m_TintDuration <= 0) return m_TintTo;
    double t = (tintClock() - m_TintStart) / double(m_TintDuration);
    if (t >= 1) return m_TintTo;
    return Color::Lerp(m_TintFrom, m_TintTo, float(t < 0 ? 0 : t));
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Must be read before the fields below change, since it depends on the old fade and its clock;
    // a fade interrupted halfway then continues from the colour on show.
    Color now = canvasRendererColor();
    if (!useAlpha) target.a = now.a;
    m_TintFrom = now;
    m_TintTo = target;
    m_TintUnscaled = ignoreTimeScale;
    m_TintStart = tintClock();
    // Zero means no fade is running, so the target shows at once.
    m_TintDuration = duration > 0 && !(now == target) ? duration : 0;
}

void Graphic::setColor(Color c) {
    if (c == m_Color) return;
    m_Color = c;
    SetVerticesDirty();
}

void Graphic::setMaterial(std::shared_ptr<Object> material) {
    if (material == m_Material) return;
    m_Material = std::move(material);
    SetMaterialDirty();
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    m_VerticesDirty = true;
    // Counts every call, even when the mark was already set.
    ++m_VerticesDirtyCount;
    queueGraphic();
}

void Graphic::SetMaterialDirty() {
    m_MaterialDirty = true;
    ++m_MaterialDirtyCount;
    queueGraphic();
}

void Graphic::SetLayoutDirty() {
    m_LayoutDirty = true;
    ++m_LayoutDirtyCount;
    queueLayout();
}

void Graphic::queueGraphic() {
    // The flag keeps a graphic from being queued twice. It is set only once a registry has
    // accepted the graphic, so without a registry a later mark tries again.
    if (m_GraphicQueued || !isActiveAndEnabled()) return;
    if (auto* registry = CanvasUpdateRegistry::instance()) {
        registry->QueueGraphicRebuild(this);
        m_GraphicQueued = true;
    }
}

void Graphic::queueLayout() {
    if (m_LayoutQueued || !isActiveAndEnabled()) return;
    if (auto* registry = CanvasUpdateRegistry::instance()) {
        registry->QueueLayoutRebuild(this);
        m_LayoutQueued = true;
    }
}

void Graphic::Rebuild() {
    // Cleared before the early return; otherwise the graphic could never be queued again after
    // being enabled.
    m_GraphicQueued = false;
    // Deactivated after it was queued: the marks stay until it is enabled again.
    if (!isActiveAndEnabled()) return;
    if (m_VerticesDirty) buildMesh();
    m_VerticesDirty = false;
    m_MaterialDirty = false;
    ++m_RebuildCount;
}

void Graphic::buildMesh() {
    m_Mesh.Clear();
    // Remembered so EnsureMesh can tell when the rectangle has changed since this build.
    m_MeshRect = GetPixelAdjustedRect();
    OnPopulateMesh(m_Mesh);
    std::vector<BaseMeshEffect*> effects;
    gameObject()->GetComponents(effects);
    for (BaseMeshEffect* e : effects)
        if (e->isActiveAndEnabled()) e->ModifyMesh(m_Mesh);
    ++m_MeshBuildCount;
}

void Graphic::EnsureMesh() {
    if (!isActiveAndEnabled()) return;
    // m_MeshRect starts with a size of -1 by -1, so a graphic with an ordinary rectangle builds
    // here even if it was never marked.
    if (m_VerticesDirty || !(GetPixelAdjustedRect() == m_MeshRect) || meshOutdated()) {
        buildMesh();
        // A rebuild still in the queue then skips the mesh and only clears the marks.
        m_VerticesDirty = false;
    }
}

Rect Graphic::GetPixelAdjustedRect() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    Rect r = GetPixelAdjustedRect();
    Color32 c = Color32::From(m_Color);
    // Corners run from lower left through upper left and upper right to lower right; the two
    // triangles share the diagonal from 0 to 2.
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::RebuildLayout() {
    m_LayoutQueued = false;
    if (!isActiveAndEnabled()) return;
    m_LayoutDirty = false;
    ++m_LayoutRebuildCount;
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
    if (!m_RaycastTarget || !isActiveAndEnabled()) return false;
    if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera);
}

void Graphic::OnEnable() {
    // A full rebuild: marks set while inactive were not queued, and the canvas may have changed.
    SetAllDirty();
}

// Marks the layout directly, because queueLayout refuses a graphic that is not active and enabled.
void Graphic::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(rectTransform()); }

}  // namespace bv
