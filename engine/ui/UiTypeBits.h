#pragma once
// Component::typeBits of the UI types the raycaster, the canvas drawer and the layout pass look
// for on every UI object each time; a set bit means the component is (derived from) that type, so a
// static_cast to it is safe.
#include <cstdint>

namespace bv::ui_bits {

inline constexpr uint32_t kGraphic = 1u << 0;
inline constexpr uint32_t kCanvas = 1u << 1;
inline constexpr uint32_t kCanvasGroup = 1u << 2;
inline constexpr uint32_t kMask = 1u << 3;
inline constexpr uint32_t kRectMask2D = 1u << 4;
// The layout pass's questions (LayoutUtility::Traits, in the same order): a component that
// implements ILayoutElement or ILayoutController must say so here, or layouts will not see it.
inline constexpr uint32_t kLayoutElementInterface = 1u << 5;
inline constexpr uint32_t kLayoutControllerInterface = 1u << 6;
inline constexpr uint32_t kLayoutGroup = 1u << 7;
inline constexpr uint32_t kLayoutElement = 1u << 8;
inline constexpr uint32_t kText = 1u << 9;
inline constexpr uint32_t kImage = 1u << 10;
inline constexpr int kLayoutShift = 5;

}  // namespace bv::ui_bits
