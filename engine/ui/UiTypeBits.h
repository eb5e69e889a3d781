#pragma once
// Component::typeBits of the UI types the raycaster and the canvas drawer look for on every UI
// object each time; a set bit means the component is (derived from) that type, so a
// static_cast to it is safe.
#include <cstdint>

namespace bv::ui_bits {

inline constexpr uint32_t kGraphic = 1u << 0;
inline constexpr uint32_t kCanvas = 1u << 1;
inline constexpr uint32_t kCanvasGroup = 1u << 2;
inline constexpr uint32_t kMask = 1u << 3;
inline constexpr uint32_t kRectMask2D = 1u << 4;

}  // namespace bv::ui_bits
