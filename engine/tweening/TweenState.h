#pragma once
// The per-tween records of the tween engine. The hot record holds what the frame loop reads for
// every tween (timing, ease, values, the target to write); everything a running tween seldom
// touches (getters and setters, callbacks, text, sequence items) is cold, kept per handle slot.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tweening/Ease.h"

namespace bv {

// Weak handle of a tween: reads as dead once the tween was killed.
struct TweenId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

// How a tween turns its eased fraction into a value. Dispatched by a switch, not a virtual call.
enum class TweenKind : uint8_t {
    Values,        // S + Δ·k on up to four floats
    Rotation,      // quaternion from S to the end, the shortest way
    BlendValues,   // an accumulator from 0 to Δ; each write adds its step to the target
    BlendRotation, // accumulated Euler rotation, full turns kept
    Text,          // typed text
    Sequence,      // children on a timeline
};

// Where the value goes.
enum class TweenTarget : uint8_t {
    None,
    FloatPointer,   // a float in memory, owned by the owner object (or by the caller)
    Setter,         // a setter function of four floats
    LocalPosition,  // the owner transform, read and written directly
    Position,
    LocalScale,
    LocalRotation,
    Rotation,
};

enum class TweenCallback : uint8_t { Start, Play, Update, StepComplete, Complete, Rewind, Pause, Kill, Count };

namespace tween_flags {
constexpr uint32_t kAlive = 1u << 0;
constexpr uint32_t kPlaying = 1u << 1;
constexpr uint32_t kBackward = 1u << 2;
constexpr uint32_t kComplete = 1u << 3;
constexpr uint32_t kStartedUp = 1u << 4;   // start value read
constexpr uint32_t kStarted = 1u << 5;     // start callback fired
constexpr uint32_t kDelayDone = 1u << 6;
constexpr uint32_t kAdvanced = 1u << 7;    // loops and delay are fixed
constexpr uint32_t kAutoKill = 1u << 8;
constexpr uint32_t kRelative = 1u << 9;
constexpr uint32_t kFrom = 1u << 10;
constexpr uint32_t kNested = 1u << 11;
constexpr uint32_t kUnscaled = 1u << 12;
constexpr uint32_t kDelayRearmed = 1u << 13;
constexpr uint32_t kHasOwner = 1u << 14;
constexpr uint32_t kSimple = 1u << 15;      // one float in memory, Restart loops: the fast path applies
constexpr uint32_t kUpdateCallback = 1u << 16;
}  // namespace tween_flags

// Laid out so the running-forward path of a float tween reads only the first 64 bytes.
struct TweenState {
    float position = 0;
    float duration = 0;
    uint32_t flags = 0;
    Ease ease = Ease::OutQuad;
    float start[4] = {0, 0, 0, 0};
    float change[4] = {0, 0, 0, 0};  // the end value until start-up, then end − start
    float* floatTarget = nullptr;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    LoopType loopType = LoopType::Restart;
    int32_t loops = 1;
    int32_t completed = 0;
    float delay = 0;
    float delayElapsed = 0;
    ObjectRef owner;
    uint32_t slot = 0;
    uint16_t callbacks = 0;  // bit per TweenCallback that is set
    TweenKind kind = TweenKind::Values;
    TweenTarget target = TweenTarget::None;
    uint8_t dims = 1;
};

enum class ScrambleMode : uint8_t { None, All, Uppercase, Lowercase, Numerals, Custom };

struct TextTweenData {
    std::string endText;
    std::string startText;
    std::string scrambleChars;
    bool richText = true;
    bool relative = false;
    ScrambleMode scramble = ScrambleMode::None;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

struct SequenceItem {
    TweenId id;
    float start = 0;
    float fullLength = 0;
    uint32_t order = 0;
};

struct SequenceData {
    std::vector<SequenceItem> items;  // by start, ties by insertion
    float lastStart = 0;
    float renderedTime = 0;
    int renderedLeg = 0;
    uint32_t nextOrder = 0;
};

using TweenValue = std::array<float, 4>;

struct TweenCold {
    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
    std::unique_ptr<std::array<std::function<void()>, static_cast<size_t>(TweenCallback::Count)>> callbacks;
    std::unique_ptr<TextTweenData> text;
    std::unique_ptr<SequenceData> sequence;
    TweenValue accumulated{};       // blendables: the accumulator's last value
    Quaternion accumulatedRotation{};
    TweenId parent;
    uint32_t callbackEpoch = 0;  // bumped by every callback change, so a firing callback can tell
};

}  // namespace bv
