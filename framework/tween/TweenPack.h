#pragma once
// A tween pack: named clips for one scene object, in the order the player prepares and starts
// them. Read from the pack asset's JSON (docs/tween.md); bad content is refused with the asset,
// the JSON path and the reason, so bvpack and the loader give the same answer.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/tween/TweenType.h"

namespace bv::fw {

class TweenPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TweenPack : public Object {
public:
    struct Attribute {
        std::string TweenName;
        int32_t TweenType = 1;  // Position
        int32_t EaseType = 1;   // Linear
        Vector3 To{};
        Color Color_ = Color::white();
        float Fade = 1;
        std::string ToText;
        Vector3 FromPos{};
        Color FromColor = Color::white();
        float FromFade = 1;
        float Duration = 1;
        float DelayTime = 0;
        int32_t Loop = 0;
        int32_t LoopType = 0;  // Restart
        bool isNeedFrom = false;
    };

    TweenPack() = default;
    explicit TweenPack(std::string name) : Object(std::move(name)) {}
    std::string_view typeName() const override { return "TweenPack"; }

    std::vector<Attribute> Attributes;

    // By DelayTime, ascending (equal delays in no kept order). Playback does not depend on it.
    void SortByDelayTime();

    // Throws TweenPackError "<source>: <path>: <reason>".
    static std::shared_ptr<TweenPack> FromJson(const nlohmann::json& doc, const std::string& source);
    nlohmann::json ToJson() const;
};

}  // namespace bv::fw
