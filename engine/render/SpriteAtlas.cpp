/*
 * Collects sprites under unique names and lists each texture they use once, compared by pointer. A
 * name leads to a position in the sprite list, so that list must keep its order. A refused sprite
 * changes nothing.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace bv {

bool SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) {
        Log::Error("SpriteAtlas.Add: atlas '" + name() + "': no sprite");
        return false;
    }
    if (sprite->name().empty()) {
        Log::Error("SpriteAtlas.Add: atlas '" + name() + "': a sprite needs a name");
        return false;
    }
    if (HasSprite(sprite->name())) {
        Log::Error("SpriteAtlas.Add: atlas '" + name() + "' already has a sprite named '" + sprite->name() + "'");
        return false;
    }
    const auto& texture = sprite->texture();
    if (std::find(m_Textures.begin(), m_Textures.end(), texture) == m_Textures.end()) m_Textures.push_back(texture);
    // Has to come before the push: the current size is the new sprite's position, and the move
    // below empties the pointer.
    m_Index.emplace(sprite->name(), m_Sprites.size());
    m_Sprites.push_back(std::move(sprite));
    return true;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = m_Index.find(name);
    return it == m_Index.end() ? nullptr : m_Sprites[it->second];
}

}  // namespace bv
