#pragma once
// Data assets authored as JSON (effect packs, tween packs). The engine keeps the parsed document;
// the framework subsystems that own these formats interpret it.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Object.h"

namespace bv {

class JsonAsset : public Object {
public:
    JsonAsset(std::string name, nlohmann::json json) : Object(std::move(name)), m_Json(std::move(json)) {}
    std::string_view typeName() const override { return "JsonAsset"; }
    const nlohmann::json& json() const { return m_Json; }

private:
    nlohmann::json m_Json;
};

class EffectPackAsset : public JsonAsset {
public:
    using JsonAsset::JsonAsset;
    std::string_view typeName() const override { return "EffectPack"; }
};

class TweenPackAsset : public JsonAsset {
public:
    using JsonAsset::JsonAsset;
    std::string_view typeName() const override { return "TweenPack"; }
};

}  // namespace bv
