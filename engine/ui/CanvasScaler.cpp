/*
 * Works out a scale factor and a pixels-per-unit value and pushes both to the root canvas on the
 * same object. Setters store their value and call Handle, which picks the formula from the
 * canvas's render mode and then the scale mode, and hands the result to apply. While the scaler is
 * disabled the setters only store; enabling it applies what was stored.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace bv {

namespace {

constexpr float kMinReference = 1e-5f;

}  // namespace

void CanvasScaler::setScaleFactor(float f) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(f > 0) || !std::isfinite(f)) {
        Log::Error("CanvasScaler: scale factor must be positive, got " + std::to_string(f));
        return;
    }
    m_ScaleFactor = f;
    Handle();
}

void CanvasScaler::setReferencePixelsPerUnit(float ppu) {
    if (!(ppu > 0) || !std::isfinite(ppu)) {
        Log::Error("CanvasScaler: reference pixels per unit must be positive, got " + std::to_string(ppu));
        return;
    }
    m_ReferencePixelsPerUnit = ppu;
    Handle();
}

void CanvasScaler::setReferenceResolution(Vector2 r) {
    // A non-finite side also becomes the minimum, which keeps the divisions in ScaleForScreen away
    // from zero.
    auto side = [](float v) { return std::isfinite(v) ? std::max(v, kMinReference) : kMinReference; };
    m_ReferenceResolution = {side(r.x), side(r.y)};
    Handle();
}

void CanvasScaler::setMatchWidthOrHeight(float m) {
    m_MatchWidthOrHeight = std::isnan(m) ? 0.0f : Clamp01(m);
    Handle();
}

float CanvasScaler::ScaleForScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match) {
    float rx = screen.x / std::max(reference.x, kMinReference);
    float ry = screen.y / std::max(reference.y, kMinReference);
    switch (mode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // With screen 1600x600, reference 800x600 and match 0.5, the ratios 2 and 1 have logs
            // 1 and 0; they blend to 0.5, giving a factor of about 1.41.
            float weighted = Lerp(std::log2(rx), std::log2(ry), Clamp01(match));
            return std::pow(2.0f, weighted);
        }
        case ScreenMatchMode::Expand: return std::min(rx, ry);
        case ScreenMatchMode::Shrink: return std::max(rx, ry);
    }
    return 1.0f;
}

// How many of the unit make up one inch.
float CanvasScaler::PointsPerUnitInch(Unit unit) {
    switch (unit) {
        case Unit::Centimeters: return 2.54f;
        case Unit::Millimeters: return 25.4f;
        case Unit::Inches: return 1.0f;
        case Unit::Points: return 72.0f;
        case Unit::Picas: return 6.0f;
    }
    return 1.0f;
}

void CanvasScaler::Handle() {
    if (!gameObject() || !isActiveAndEnabled()) return;
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    if (canvas->renderMode() == RenderMode::WorldSpace) {
        // The screen size plays no part for a world canvas, so the scale mode is skipped.
        apply(canvas, m_DynamicPixelsPerUnit, m_ReferencePixelsPerUnit);
        return;
    }
    switch (m_ScaleMode) {
        case ScaleMode::ConstantPixelSize: apply(canvas, m_ScaleFactor, m_ReferencePixelsPerUnit); break;
        case ScaleMode::ScaleWithScreenSize: {
            Vector2 screen{float(Screen::width()), float(Screen::height())};
            // A screen with no pixels has no meaningful factor; keep the last one.
            if (screen.x <= 0 || screen.y <= 0) return;
            apply(canvas, ScaleForScreen(screen, m_ReferenceResolution, m_MatchMode, m_MatchWidthOrHeight),
                  m_ReferencePixelsPerUnit);
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi() > 0 ? Screen::dpi() : m_FallbackScreenDpi;
            float target = PointsPerUnitInch(m_PhysicalUnit);
            // The two values move in opposite directions: at 96 dpi with Points (72) and a sprite
            // dpi of 96, the scale is 1.33 and the pixels per unit drop from 100 to 75.
            apply(canvas, dpi / target, m_ReferencePixelsPerUnit * target / m_DefaultSpriteDpi);
            break;
        }
    }
}

void CanvasScaler::apply(Canvas* canvas, float scale, float ppu) {
    // An unusable factor leaves the canvas and m_Applied as they were.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    m_Applied = scale;
    canvas->setScaleFactor(scale);
    canvas->setReferencePixelsPerUnit(ppu);
}

void CanvasScaler::OnDisable() {
    // A disabled scaler leaves the canvas at its natural size.
    if (Canvas* canvas = GetComponent<Canvas>()) {
        canvas->setScaleFactor(1.0f);
        canvas->setReferencePixelsPerUnit(100.0f);
    }
    m_Applied = 1.0f;
}

}  // namespace bv
