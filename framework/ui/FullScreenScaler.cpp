/*
 * Awake stores both sizes before it calls IsMatchHeight, which reads them. The default 1080 by
 * 1920 canvas on a 1080 by 2400 screen compares 1.78 with 2.22 and so matches width.
 */
#include "framework/ui/FullScreenScaler.h"

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"

namespace bv::fw {

bool FullScreenScaler::IsMatchHeight() const {
    // Avoids dividing by a zero width.
    if (_viewPortSize.x <= 0) return false;
    return _aspectRatio >= _viewPortSize.y / _viewPortSize.x;
}

void FullScreenScaler::Awake() {
    _aspectRatio = CanvasWidth > 0 ? float(CanvasHeight) / float(CanvasWidth) : 0;
    _viewPortSize = {float(Screen::width()), float(Screen::height())};
    CanvasScaler* scaler = gameObject()->GetComponent<CanvasScaler>();
    _canvasScaler = Handle<CanvasScaler>(scaler);
    if (scaler) scaler->setMatchWidthOrHeight(IsMatchHeight() ? 1.0f : 0.0f);
}

}  // namespace bv::fw
