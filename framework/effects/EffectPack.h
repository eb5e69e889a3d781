#pragma once
// One visual effect as data: its particle objects with start delays and placement rules, its
// sounds and its tweens of the owner. Packs are authored as JSON (".effect" files, packed by
// bvpack as "EffectPack" entries; docs/effect-packs.md) and checked field by field when read,
// so a typo is an error naming the pack and the field instead of a silent default.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "framework/effects/EffectTweenType.h"

namespace bv::fw {

class EffectPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EffectPack : public Object {
public:
    using Vec3 = std::array<float, 3>;

    // One particle object.
    struct Attribute {
        std::string EffectName;
        std::string BoneName;
        std::string EffectPath;
        std::string Anchor = "Root";
        float DelayTime = 0;
        bool IsAttach = true;
        bool IsFixedTranslate = false;
        bool IsFixedRotation = false;
        bool IsFixedScale = false;
        Vec3 Offset{0, 0, 0};
        bool IsLineEffect = false;
        bool IsBerzierLine = false;
        bool operator==(const Attribute&) const = default;
    };

    // One sound.
    struct AudioAttr {
        std::string AudioName;
        std::string AudioType = "mp3";
        std::string AudioPath;
        float DelayTime = 0;
        int32_t MaxNum = 999;
        float Volume = 1;  // authoring value; not read at run time
        bool operator==(const AudioAttr&) const = default;
    };

    // One tween of the owner.
    struct TweenAttr {
        std::string TweenName;
        EffectTweenType TweenType = EffectTweenType::Position;
        int32_t EaseType = 1;  // Linear
        Vec3 To{0, 0, 0};
        Vec3 FromPos{0, 0, 0};
        float Duration = 1;
        float DelayTime = 0;
        int32_t Loop = 0;
        int32_t LoopType = 0;  // Restart
        bool isNeedFrom = false;
        bool operator==(const TweenAttr&) const = default;
    };

    explicit EffectPack(std::string name = {}) : Object(std::move(name)) {}
    std::string_view typeName() const override { return "EffectPack"; }

    // Reads a pack document; throws EffectPackError naming the pack and the field.
    static std::shared_ptr<EffectPack> FromJson(const std::string& name, const nlohmann::json& doc);
    static std::shared_ptr<EffectPack> FromJsonText(const std::string& name, std::string_view text);
    // The pack of a loaded "EffectPack" asset (the engine keeps its JSON); throws EffectPackError.
    static std::shared_ptr<EffectPack> FromAsset(const Object& asset);

    // Sorts Attributes by DelayTime, ascending; an authoring aid.
    void SortByDelayTime();
    // The BoneName of that attribute, or "" when the index is past the end.
    std::string GetBoneName(int index) const;

    float LifeTime = 1;
    bool IsLoop = false;
    bool IsFadeOut = false;
    bool IsPlaySync = false;
    float ReleaseTime = 120;  // authoring value; not read at run time
    std::vector<Attribute> Attributes;
    std::vector<AudioAttr> AudioAttrs;
    std::vector<TweenAttr> TweenAttrs;
};

}  // namespace bv::fw
