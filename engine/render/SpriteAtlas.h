#pragma once
// A packed sprite atlas asset: named sprites on one or more textures, looked up by sprite name.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Sprite.h"

namespace bv {

class SpriteAtlas : public Object {
public:
    explicit SpriteAtlas(std::string name = {}) : Object(std::move(name)) {}
    static std::shared_ptr<SpriteAtlas> Create(std::string name) { return std::make_shared<SpriteAtlas>(std::move(name)); }

    std::string_view typeName() const override { return "SpriteAtlas"; }

    // Adds a sprite under its name. Refused (false, logged) for null, unnamed or duplicate names.
    bool Add(std::shared_ptr<Sprite> sprite);

    // Exact name match; null when the atlas has no such sprite.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    bool HasSprite(std::string_view name) const { return m_Index.find(name) != m_Index.end(); }
    // In the order they were added.
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return m_Sprites; }
    int spriteCount() const { return int(m_Sprites.size()); }
    // Distinct textures of the sprites, in order of first use.
    const std::vector<std::shared_ptr<Texture2D>>& textures() const { return m_Textures; }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::shared_ptr<Sprite>> m_Sprites;
    std::vector<std::shared_ptr<Texture2D>> m_Textures;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> m_Index;
};

}  // namespace bv
