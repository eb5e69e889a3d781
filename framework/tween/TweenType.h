#pragma once
// What a tween pack clip animates, as stored in packs.
#include <cstdint>
#include <string_view>

namespace bv::fw {

enum class TweenType : int32_t {
    None = 0,
    Position = 1,
    Rotation = 2,
    BlendableScale = 3,
    Color = 4,
    Fade = 5,
    UIPosition = 6,
    UIColor = 7,
    UIFade = 8,
    LocalPosition = 9,
    LocalRotation = 10,
    LocalScale = 11,
    UIText = 12,
};

std::string_view TweenTypeName(int type);

}  // namespace bv::fw
