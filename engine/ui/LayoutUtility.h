#pragma once
// The sizes a UI object asks for along one axis, gathered from its layout elements (LayoutElement,
// layout groups) and the graphics that know their natural size (Text, Image). Preferred is never
// below min; an object nothing speaks for asks for 0 and does not flex.
#include "engine/core/RectTransform.h"

namespace bv {

struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

class LayoutUtility {
public:
    // axis 0 horizontal, 1 vertical.
    static LayoutSizes GetSizes(const RectTransform* rect, int axis);
    static float GetMinSize(const RectTransform* rect, int axis) { return GetSizes(rect, axis).min; }
    static float GetPreferredSize(const RectTransform* rect, int axis) { return GetSizes(rect, axis).preferred; }
    static float GetFlexibleSize(const RectTransform* rect, int axis) { return GetSizes(rect, axis).flexible; }
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
    // An object whose enabled LayoutElement says ignoreLayout is left where it is by groups.
    static bool IgnoresLayout(const RectTransform* rect);
};

}  // namespace bv
