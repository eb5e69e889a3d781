#pragma once
// Fits a panel's container to screens whose aspect differs from the reference size: on screens
// wider than the reference it insets the container left and right (in reference pixels), and on
// very tall screens (height / width > 1.9) it keeps the top and bottom shares free that the two
// static settings give. Panels refit every active adapter when they initialise.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/ChildReference.h"
#include "framework/ui/View.h"

namespace bv::fw {

class FullScreenAdapter : public View {
public:
    std::string_view typeName() const override { return "FullScreenAdapter"; }

    // Fractions of the reference-scaled height kept free at the top and bottom of tall screens.
    static inline float FullScreenTopPaddingP = 0;
    static inline float FullScreenBottomPaddingP = 0;

    // The container to fit (a child path on templates); nothing happens without one.
    ChildReference<RectTransform> rectTransform;

    void UpdateContainer();
    // (left, right, top, bottom) in reference pixels.
    static Vector4 GetScreenPadding();
    static bool IsFullScreen();

    void OnEnable() override;

private:
    bool m_Fitted = false;
};

}  // namespace bv::fw
