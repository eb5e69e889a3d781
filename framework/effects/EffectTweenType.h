#pragma once
// The tween kinds an effect pack can run on its owner; the values are those of the tween
// packs' kinds, so 9 is LocalPosition in both.
#include <cstdint>
#include <optional>
#include <string_view>

namespace bv::fw {

enum class EffectTweenType : int32_t {
    None = 0,
    Position = 1,
    Rotation = 2,
    UIPosition = 6,
    LocalPosition = 9,
    LocalRotation = 10,
    LocalScale = 11,
};

std::string_view ToString(EffectTweenType type);
// nullopt for a value that names no kind above.
std::optional<EffectTweenType> EffectTweenTypeOf(int32_t value);
// "0 None, 1 Position, ..." for error messages.
std::string_view EffectTweenTypeList();

}  // namespace bv::fw
