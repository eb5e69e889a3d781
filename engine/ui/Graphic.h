#pragma once
// Base of everything drawn on a canvas: colour, material and whether it takes pointer hits.
// Changes mark the graphic dirty (geometry, layout, material); the marks are collected by the
// engine's canvas update registry and cleared by one rebuild at the end of the frame. Inactive
// graphics keep their marks and rebuild when they are enabled again. A geometry rebuild fills the
// graphic's mesh and lets the mesh effects on its object rewrite it; the renderer draws that mesh.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/VertexHelper.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class Camera;
class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    std::string_view typeName() const override { return "Graphic"; }
    uint32_t typeBits() const override { return ui_bits::kGraphic; }

    Color color() const { return m_Color; }
    void setColor(Color c);
    // Any material asset (the content layer's Material); null draws with the default material.
    const std::shared_ptr<Object>& material() const { return m_Material; }
    void setMaterial(std::shared_ptr<Object> material);
    bool raycastTarget() const { return m_RaycastTarget; }
    void setRaycastTarget(bool v) { m_RaycastTarget = v; }

    // A tint drawn over the colour (what a control's state shows), fading from its current value
    // to target over duration seconds. Worked out from the clock when asked, so a fade costs
    // nothing per frame and the colour itself (and the mesh) stays untouched.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    Color canvasRendererColor() const;

    // The texture drawn; null means plain colour.
    virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

    // The nearest canvas above (or on) this object, active or not.
    Canvas* canvas() const;
    RectTransform* rectTransform() const;

    void SetAllDirty();
    void SetVerticesDirty();
    void SetLayoutDirty();
    void SetMaterialDirty();

    bool isVerticesDirty() const { return m_VerticesDirty; }
    bool isLayoutDirty() const { return m_LayoutDirty; }
    bool isMaterialDirty() const { return m_MaterialDirty; }
    // How often each mark was set, and how many rebuilds ran; tests and tools read them.
    uint32_t verticesDirtyCount() const { return m_VerticesDirtyCount; }
    uint32_t layoutDirtyCount() const { return m_LayoutDirtyCount; }
    uint32_t materialDirtyCount() const { return m_MaterialDirtyCount; }
    uint32_t rebuildCount() const { return m_RebuildCount; }
    uint32_t layoutRebuildCount() const { return m_LayoutRebuildCount; }

    // Run by the registry: clear the geometry and material marks / the layout mark.
    void Rebuild();
    // The mesh of the last geometry rebuild, in the rectangle's local space. The renderer calls
    // EnsureMesh first: it rebuilds when marks are pending or the rectangle changed size.
    const VertexHelper& mesh() const { return m_Mesh; }
    void EnsureMesh();
    uint32_t meshBuildCount() const { return m_MeshBuildCount; }
    // The rectangle the mesh covers (the local rect of the UI rectangle).
    Rect GetPixelAdjustedRect() const;
    void RebuildLayout();

    // Whether a pointer at screenPoint hits this graphic: a raycast target, active and enabled,
    // inside its rectangle, and not under a canvas group that lets rays through.
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

    void OnEnable() override;
    // The enclosing layout loses this element.
    void OnDisable() override;

protected:
    Graphic() = default;
    // For graphics that also step every frame.
    explicit Graphic(uint8_t updateFlags) : Behaviour(updateFlags) {}
    // True when the mesh must be rebuilt although nothing was marked (a text's glyph page was
    // reset).
    virtual bool meshOutdated() const { return false; }
    // Subclasses rebuild their geometry here; the default is one quad over the rectangle.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    void buildMesh();
    void queueGraphic();
    void queueLayout();

    double tintClock() const;

    Color m_Color = Color::white();
    Color m_TintFrom = Color::white();
    Color m_TintTo = Color::white();
    double m_TintStart = 0;
    float m_TintDuration = 0;
    bool m_TintUnscaled = true;
    std::shared_ptr<Object> m_Material;
    bool m_RaycastTarget = true;
    bool m_VerticesDirty = false;
    bool m_LayoutDirty = false;
    bool m_MaterialDirty = false;
    bool m_GraphicQueued = false;
    bool m_LayoutQueued = false;
    uint32_t m_VerticesDirtyCount = 0;
    uint32_t m_LayoutDirtyCount = 0;
    uint32_t m_MaterialDirtyCount = 0;
    uint32_t m_RebuildCount = 0;
    uint32_t m_LayoutRebuildCount = 0;
    uint32_t m_MeshBuildCount = 0;
    VertexHelper m_Mesh;
    Rect m_MeshRect{0, 0, -1, -1};
};

}  // namespace bv
