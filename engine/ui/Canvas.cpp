/*
 * Places a root canvas over the screen or in front of a camera, and answers questions about
 * sorting, scale and camera, partly from the canvases above it. Changes to mode, camera, distance
 * or scale factor lead to UpdatePlacement, which picks one of two placements and sets size, scale,
 * rotation and position together. Parent canvases are looked up anew on each call and disabled
 * ones are passed over, so a nested canvas can become a root when those above it are switched off.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/SortingLayer.h"

namespace bv {

std::string_view ToString(RenderMode mode) {
    switch (mode) {
        case RenderMode::ScreenSpaceOverlay: return "ScreenSpaceOverlay";
        case RenderMode::ScreenSpaceCamera: return "ScreenSpaceCamera";
        case RenderMode::WorldSpace: return "WorldSpace";
    }
    return "Unknown";
}

namespace {

// The nearest enabled canvas strictly above obj.
Canvas* ParentCanvas(const GameObject* obj) {
    // Runs for every canvas twice a frame, so it looks at the components without collecting.
    for (const GameObject* o = obj ? obj->parent() : nullptr; o; o = o->parent())
        for (const auto& component : o->components())
            if (auto* c = dynamic_cast<Canvas*>(component.get()); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace

void Canvas::setRenderMode(RenderMode mode) {
    m_RenderMode = mode;
    UpdatePlacement();
}

// Climbs until a canvas overrides sorting or has no parent canvas, and takes the order found
// there. A child with order 9 and no override under a root with order 5 gives 5.
int Canvas::renderOrder() const {
    const Canvas* c = this;
    while (!c->m_OverrideSorting) {
        Canvas* parent = ParentCanvas(c->gameObject());
        if (!parent) break;
        c = parent;
    }
    return c->m_SortingOrder;
}

std::string Canvas::sortingLayerName() const { return SortingLayer::IDToName(m_SortingLayerId); }

void Canvas::setSortingLayerID(int id) {
    if (!SortingLayer::IsValid(id)) {
        Log::Warning("Canvas: unknown sorting layer id " + std::to_string(id) + "; using Default.");
        id = SortingLayer::kDefaultId;
    }
    m_SortingLayerId = id;
}

void Canvas::setSortingLayerName(std::string_view name) {
    auto id = SortingLayer::NameToID(name);
    if (!id) Log::Warning("Canvas: unknown sorting layer '" + std::string(name) + "'; using Default.");
    m_SortingLayerId = id.value_or(SortingLayer::kDefaultId);
}

// The root's factor applies to the whole tree. A factor set on a nested canvas is stored, but not
// returned here until that canvas is itself a root.
float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    return root == this ? m_ScaleFactor : root->scaleFactor();
}

void Canvas::setScaleFactor(float factor) {
    // Written as a negated test so that NaN is refused too; the factor is a divisor in both
    // placements.
    if (!(factor > 0) || !std::isfinite(factor)) {
        Log::Error("Canvas: scale factor must be positive, got " + std::to_string(factor));
        return;
    }
    if (m_ScaleFactor == factor) return;
    m_ScaleFactor = factor;
    UpdatePlacement();
}

float Canvas::referencePixelsPerUnit() const {
    Canvas* root = rootCanvas();
    return root == this ? m_ReferencePixelsPerUnit : root->referencePixelsPerUnit();
}

void Canvas::setReferencePixelsPerUnit(float ppu) {
    if (!(ppu > 0) || !std::isfinite(ppu)) {
        Log::Error("Canvas: reference pixels per unit must be positive, got " + std::to_string(ppu));
        return;
    }
    m_ReferencePixelsPerUnit = ppu;
}

void Canvas::setWorldCamera(Camera* camera) {
    m_WorldCamera = camera;
    UpdatePlacement();
}

void Canvas::setPlaneDistance(float d) {
    m_PlaneDistance = d;
    UpdatePlacement();
}

bool Canvas::isRootCanvas() const { return ParentCanvas(gameObject()) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    // The cast is needed because the walk may end at this canvas itself, and the result is not
    // const.
    Canvas* root = const_cast<Canvas*>(this);
    while (Canvas* parent = ParentCanvas(root->gameObject())) root = parent;
    return root;
}

// The root's mode decides. Null means there is no camera to go through: an overlay, or a camera
// canvas without a camera, which is drawn as one.
Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->m_RenderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera();
        case RenderMode::WorldSpace: return root->worldCamera() ? root->worldCamera() : Camera::main();
    }
    return nullptr;
}

Rect Canvas::pixelRect() const {
    if (m_RenderMode == RenderMode::ScreenSpaceCamera)
        if (Camera* cam = worldCamera()) return cam->pixelRect();
    return {0, 0, float(Screen::width()), float(Screen::height())};
}

void Canvas::UpdatePlacement() {
    // A world-space canvas keeps the transform it was given. A disabled one is skipped here and
    // placed by OnEnable later.
    if (!gameObject() || isDestroyed() || !enabled() || m_RenderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = gameObject()->rectTransform();
    // A nested canvas is laid out inside its parent, so only a root may have its rectangle
    // overwritten.
    if (!rt || !isRootCanvas()) return;
    Camera* cam = m_RenderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
    // A camera canvas without a camera is drawn as an overlay.
    if (cam) {
        placeBeforeCamera(rt, cam);
    } else {
        placeOverScreen(rt);
    }
}

namespace {

// Gives the rectangle a world scale of scale whatever its parent's scale: wanting 2 under a parent
// scaled by 4 sets a local scale of 0.5. The anchors are pinned to one point so that the size
// delta is the size itself, and the centred pivot lets the callers position the middle.
void SetSizeAndScale(RectTransform* rt, Vector2 size, float scale) {
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
    Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    // A parent scale near zero cannot be undone by division, so the scale is left as it is instead
    // of becoming infinite.
    auto divide = [](float s, float p) { return std::fabs(p) > 1e-12f ? s / p : s; };
    rt->setLocalScale({divide(scale, parentScale.x), divide(scale, parentScale.y), divide(scale, parentScale.z)});
}

}  // namespace

// One world unit is one pixel here. On a 1920 × 1080 screen with factor 2 the canvas measures 960
// × 540, is scaled by 2 to cover the screen, and is centred at (960, 540).
void Canvas::placeOverScreen(RectTransform* rt) {
    Vector2 screen{float(Screen::width()), float(Screen::height())};
    SetSizeAndScale(rt, screen / m_ScaleFactor, m_ScaleFactor);
    rt->setRotation(Quaternion::identity());
    rt->setPosition({screen.x / 2, screen.y / 2, 0});
}

void Canvas::placeBeforeCamera(RectTransform* rt, Camera* cam) {
    Rect pixels = cam->pixelRect();
    // A camera rectangle without height would otherwise cause a division by zero below.
    float height = pixels.height > 0 ? pixels.height : 1;
    // World units per screen pixel on the plane at planeDistance.
    float worldHeight = cam->orthographic()
                            ? 2 * cam->orthographicSize()
                            : 2 * m_PlaneDistance * std::tan(cam->fieldOfView() * kDeg2Rad / 2);
    // With an orthographic size of 5 and 1000 pixels of height, this is 10 / 1000 = 0.01. At
    // factor 2 the canvas is 500 high and scaled by 0.02, which fills the 10 units the camera
    // sees.
    float unitsPerPixel = worldHeight / height;
    SetSizeAndScale(rt, pixels.size() / m_ScaleFactor, m_ScaleFactor * unitsPerPixel);
    Transform* ct = cam->transform();
    rt->setRotation(ct->rotation());
    rt->setPosition(ct->position() + ct->rotation() * Vector3::forward() * m_PlaneDistance);
}

void Canvas::ForceUpdateCanvases() {
    if (auto* registry = CanvasUpdateRegistry::instance()) registry->PerformUpdate();
}

void Canvas::OnEnable() {
    // Registered before it is placed; with no registry, placement still happens.
    if (auto* registry = CanvasUpdateRegistry::instance()) registry->RegisterCanvas(this);
    UpdatePlacement();
}

void Canvas::OnDisable() {
    if (auto* registry = CanvasUpdateRegistry::instance()) registry->UnregisterCanvas(this);
}

}  // namespace bv
