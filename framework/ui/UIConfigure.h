#pragma once
// Per-template lookup tables that scripts read by key: colours, sprites, whole numbers and font
// names, filled on the template. A missing key is logged and answers a neutral value (transparent
// black, no sprite, 0, no font); the getters with a default answer that instead, silently.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace bv::fw {

using StringColorDictionary = std::map<std::string, Color>;
using StringSpriteDictionary = std::map<std::string, std::shared_ptr<Sprite>>;
using StringIntegerDictionary = std::map<std::string, int>;
// Font names, as texts name their fonts.
using FontDictionay = std::map<std::string, std::string>;

class UIConfigure : public Behaviour {
public:
    std::string_view typeName() const override { return "UIConfigure"; }

    StringColorDictionary Colors;
    StringSpriteDictionary Sprites;
    StringIntegerDictionary IntegerParameters;
    FontDictionay Fonts;

    Color GetColor(const std::string& key) const;
    Color GetColor(const std::string& key, Color defaultColor) const;
    std::shared_ptr<Sprite> GetSprite(const std::string& key) const;
    std::shared_ptr<Sprite> GetSprite(const std::string& key, std::shared_ptr<Sprite> defaultSprite) const;
    int GetInt(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue) const;
    std::optional<std::string> GetFont(const std::string& key) const;
    std::optional<std::string> GetFont(const std::string& key, std::optional<std::string> defaultValue) const;
};

}  // namespace bv::fw
