#pragma once
// A keyframed clip: curves on the transform (local position, Euler rotation, scale), a graphic's
// colour, an image's sprite and an object's active flag, each on the clip's object or a child by
// path; events at times. Authored as JSON (docs/anim.md); bad content is refused with the clip,
// the JSON path and the reason, and no key may hold a non-finite number.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace bv {

class AnimationClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// As scripts and clips store them.
enum class WrapMode : int32_t { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

enum class AnimatedProperty : uint8_t { LocalPosition, LocalEulerAngles, LocalScale, Color, Sprite, Active };

struct AnimationKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
    std::string reference;  // sprite asset path
};

struct ClipCurve {
    std::string path;  // child path from the animated object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    bool stepped = false;  // hold each key until the next (sprites and active always are)
    std::vector<AnimationKey> keys;  // by time

    int dims() const;
    // The value at time t, clamped to the first and last keys; returns the key index for
    // discrete properties.
    void Evaluate(float t, float* out, size_t* keyIndex = nullptr) const;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

class AnimationClip : public Object {
public:
    static constexpr const char* kType = "AnimationClip";
    explicit AnimationClip(std::string name) : Object(std::move(name)) {}
    std::string_view typeName() const override { return kType; }

    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<ClipCurve> curves;
    std::vector<AnimationEvent> events;  // by time

    // Throws AnimationClipError "<name>: <path>: <reason>".
    static std::shared_ptr<AnimationClip> FromJson(const std::string& name, const nlohmann::json& doc);
    static std::shared_ptr<AnimationClip> FromBytes(const std::string& name, const std::vector<uint8_t>& bytes);
};

bool IsWrapMode(int value);
std::string_view WrapModeName(WrapMode mode);

}  // namespace bv
