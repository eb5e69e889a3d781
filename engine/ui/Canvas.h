#pragma once
// The root of a UI tree: how it is drawn (over the screen, in front of a camera, or in the
// world), its sorting, and its scale factor. A root canvas drives its own rectangle: it covers the
// screen (or the camera's pixel rectangle) in canvas units, that is pixels divided by the scale
// factor, and is kept so at the start and end of every frame.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
std::string_view ToString(RenderMode mode);

class Canvas : public Behaviour {
public:
    Canvas() = default;
    std::string_view typeName() const override { return "Canvas"; }
    uint32_t typeBits() const override { return ui_bits::kCanvas; }

    RenderMode renderMode() const { return m_RenderMode; }
    void setRenderMode(RenderMode mode);

    int sortingOrder() const { return m_SortingOrder; }
    void setSortingOrder(int order) { m_SortingOrder = order; }
    // A nested canvas sorts on its own only with overrideSorting; a root canvas always does.
    bool overrideSorting() const { return m_OverrideSorting; }
    void setOverrideSorting(bool v) { m_OverrideSorting = v; }
    // The sorting order this canvas draws with: its own, or that of the canvas it sorts under.
    int renderOrder() const;

    int sortingLayerID() const { return m_SortingLayerId; }
    std::string sortingLayerName() const;
    // An unknown layer is logged and falls back to "Default".
    void setSortingLayerID(int id);
    void setSortingLayerName(std::string_view name);

    // Nested canvases read their root's values; setting them on a nested canvas has no effect on
    // drawing until it becomes a root. Values <= 0 are refused.
    float scaleFactor() const;
    void setScaleFactor(float factor);
    float referencePixelsPerUnit() const;
    void setReferencePixelsPerUnit(float ppu);

    Camera* worldCamera() const { return m_WorldCamera.get(); }
    void setWorldCamera(Camera* camera);
    float planeDistance() const { return m_PlaneDistance; }
    void setPlaneDistance(float d);

    // No enabled canvas above this one.
    bool isRootCanvas() const;
    // The topmost enabled canvas above this one, or this.
    Canvas* rootCanvas() const;
    // The camera that screen points of this canvas go through: null for overlay canvases (and
    // camera canvases without a camera), which map screen pixels straight to canvas space.
    Camera* eventCamera() const;
    // Screen pixels this root canvas covers (screen, or the camera's pixel rectangle).
    Rect pixelRect() const;

    // Sizes and places a root canvas's rectangle now; nested and world canvases are left alone.
    void UpdatePlacement();
    // Places every canvas and rebuilds dirty graphics now instead of at the end of the frame.
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;

private:
    void placeOverScreen(RectTransform* rt);
    void placeBeforeCamera(RectTransform* rt, Camera* camera);

    RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    int m_SortingLayerId = 0;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Handle<Camera> m_WorldCamera;
    float m_PlaneDistance = 100.0f;
};

}  // namespace bv
