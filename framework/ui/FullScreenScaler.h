#pragma once
// Picks whether the canvas scaler on its object matches the screen's height or width: height when
// the canvas is at least as tall for its width as the screen (wide screens), width otherwise, so
// the reference area always fits.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bv {
class CanvasScaler;
}

namespace bv::fw {

class FullScreenScaler : public Behaviour {
public:
    std::string_view typeName() const override { return "FullScreenScaler"; }

    int CanvasWidth = 1080;
    int CanvasHeight = 1920;
    float _aspectRatio = 0;
    Vector2 _viewPortSize;
    Handle<CanvasScaler> _canvasScaler;

    bool IsMatchHeight() const;
    void Awake() override;
};

}  // namespace bv::fw
