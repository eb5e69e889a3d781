/*
 * GetScreenPadding turns the screen's aspect into insets, and UpdateContainer applies them to a
 * container stretched over its parent.
 */
#include "framework/ui/FullScreenAdapter.h"

#include "engine/core/EngineTypes.h"
#include "framework/ui/UIManager.h"

namespace bv::fw {

namespace {

float ScreenAspect() {
    float w = float(Screen::width()), h = float(Screen::height());
    return w > 0 ? h / w : 0;
}

}  // namespace

Vector4 FullScreenAdapter::GetScreenPadding() {
    float a = ScreenAspect();
    float h = float(UIManager::DefaultScreenHeight), w = float(UIManager::DefaultScreenWidth);
    // One reference side grows to the screen's aspect. With a 1000 by 2000 reference, an aspect of
    // 1.6 makes w 1250 and each side inset 125. An aspect of 0 changes neither.
    if (a >= h / w)
        h = a * w;
    else if (a > 0)
        w = h / a;
    float top = 0, bottom = 0;
    if (a > 1.9f) {
        top = h * FullScreenTopPaddingP;
        bottom = h * FullScreenBottomPaddingP;
    }
    float side = (w - float(UIManager::DefaultScreenWidth)) * 0.5f;
    return {side, side, top, bottom};
}

bool FullScreenAdapter::IsFullScreen() { return ScreenAspect() > 1.9f; }

void FullScreenAdapter::UpdateContainer() {
    RectTransform* rt = rectTransform.get(this);
    if (!rt) return;
    Vector4 p = GetScreenPadding();
    rt->setPivot({0.5f, 0.5f});
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setOffsetMin({p.x, p.w});
    // Negative, because these offsets run inwards from the top right corner.
    rt->setOffsetMax({-p.y, -p.z});
}

void FullScreenAdapter::OnEnable() {
    View::OnEnable();
    // Fits on the first enable; later refits call UpdateContainer directly.
    if (m_Fitted) return;
    m_Fitted = true;
    UpdateContainer();
}

}  // namespace bv::fw
