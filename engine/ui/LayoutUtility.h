#pragma once
// The sizes a UI object asks for along one axis, gathered from its layout elements (LayoutElement,
// layout groups) and the graphics that know their natural size (Text, Image). Preferred is never
// below min; an object nothing speaks for asks for 0 and does not flex.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/UiTypeBits.h"

namespace bv {

class ILayoutController;
class ILayoutElement;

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

    // What a component is to the layout: its type bits (UiTypeBits.h), one virtual call with no
    // type test or lookup, since the layout pass asks for every component of every child.
    enum Traits : uint8_t {
        kElement = 1,        // an ILayoutElement
        kController = 2,     // an ILayoutController
        kGroup = 4,          // a LayoutGroup
        kLayoutElement = 8,  // a LayoutElement
        kText = 16,
        kImage = 32,
    };
    static uint8_t TraitsOf(const Component* c) { return uint8_t((c->typeBits() >> ui_bits::kLayoutShift) & 0x3F); }
    // The interfaces, null when the component is not one.
    static ILayoutElement* AsElement(Component* c);
    static ILayoutController* AsController(Component* c);
};

}  // namespace bv
