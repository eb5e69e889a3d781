#pragma once
// Sets the scale factor of the root canvas on its object: a constant factor, a factor that
// fits a reference resolution to the screen, or one that keeps physical sizes for the screen's
// dots per inch. Re-evaluated when enabled and every frame, so screen changes are followed.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bv {

class Canvas;

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    CanvasScaler() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "CanvasScaler"; }

    ScaleMode uiScaleMode() const { return m_ScaleMode; }
    void setUiScaleMode(ScaleMode mode) { m_ScaleMode = mode; Handle(); }

    // Constant pixel size.
    float scaleFactor() const { return m_ScaleFactor; }
    void setScaleFactor(float f);
    float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void setReferencePixelsPerUnit(float ppu);

    // Scale with screen size. Each side of the reference is kept at least 1e-5.
    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void setReferenceResolution(Vector2 r);
    ScreenMatchMode screenMatchMode() const { return m_MatchMode; }
    void setScreenMatchMode(ScreenMatchMode m) { m_MatchMode = m; Handle(); }
    // 0 matches width, 1 height; clamped to 0..1.
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void setMatchWidthOrHeight(float m);

    // Constant physical size.
    Unit physicalUnit() const { return m_PhysicalUnit; }
    void setPhysicalUnit(Unit u) { m_PhysicalUnit = u; Handle(); }
    float fallbackScreenDPI() const { return m_FallbackScreenDpi; }
    void setFallbackScreenDPI(float dpi) { if (dpi > 0) m_FallbackScreenDpi = dpi; Handle(); }
    float defaultSpriteDPI() const { return m_DefaultSpriteDpi; }
    void setDefaultSpriteDPI(float dpi) { if (dpi > 0) m_DefaultSpriteDpi = dpi; Handle(); }

    // World canvases.
    float dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void setDynamicPixelsPerUnit(float v) { if (v > 0) m_DynamicPixelsPerUnit = v; Handle(); }

    // The factor that fits reference into screen: for MatchWidthOrHeight the ratios of the sides
    // are blended in log2 space (so 2x wider and 2x taller average to 2x, not 2.5x); Expand takes
    // the smaller ratio (the whole reference stays visible), Shrink the larger.
    static float ScaleForScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);
    static float PointsPerUnitInch(Unit unit);

    // The factor last given to the canvas (1 before any).
    float appliedScaleFactor() const { return m_Applied; }

    // Computes and applies the factor now.
    void Handle();

    void OnEnable() override { Handle(); }
    void OnDisable() override;
    void Update() override { Handle(); }

private:
    void apply(Canvas* canvas, float scale, float ppu);

    ScaleMode m_ScaleMode = ScaleMode::ConstantPixelSize;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    Vector2 m_ReferenceResolution{800, 600};
    ScreenMatchMode m_MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDpi = 96.0f;
    float m_DefaultSpriteDpi = 96.0f;
    float m_DynamicPixelsPerUnit = 1.0f;
    float m_Applied = 1.0f;
};

}  // namespace bv
