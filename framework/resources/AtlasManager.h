#pragma once
// Hands out sprites by atlas and sprite name: from the packed atlases loaded at boot, from runtime
// atlas pages that loose images are copied into on first request (so many small icons share a few
// textures), or from the loose image itself. Every sprite is built once and cached for the process.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/MaxRectsBinPack.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture2D.h"
#include "framework/core/Manager.h"
#include "framework/resources/AtlasAssetSource.h"

namespace bv::fw {

class AtlasManager : public Manager {
public:
    std::string_view typeName() const override { return "AtlasManager"; }

    // Class-wide tables: every instance sees the same atlases, pages and cache.
    static const std::vector<std::string> m_AtlasName;
    static inline std::map<std::string, int32_t> m_DynamicAtlasMaxSize;
    static inline std::map<std::string, int32_t> m_DynamicAtlasInitSize;
    static inline std::map<std::string, std::shared_ptr<SpriteAtlas>> m_AtlasMap;
    static inline std::unordered_map<std::string, std::shared_ptr<Sprite>> m_SpritesMap;
    static inline std::map<std::string, std::vector<std::shared_ptr<Texture2D>>> m_DynamicAtlasMap;
    static inline std::map<std::string, std::vector<MaxRectsBinPack>> m_DynamicAtlasBpRectMap;

    // Sets the runtime sizes (added, never replaced) and loads the packed atlases; initOk runs
    // once every load has answered.
    void Init(std::function<void()> initOk);

    std::shared_ptr<Sprite> GetSprite(const std::string& atlasName, const std::string& spriteName);
    // The loose image, loaded synchronously.
    std::shared_ptr<Texture2D> GetTexture(const std::string& atlasName, const std::string& spriteName);
    std::shared_ptr<Sprite> GetSpriteFromDynamicAtlas(const std::string& atlasName, const std::string& spriteName);
    std::shared_ptr<Sprite> BuildIntoDynamicAtlas(const std::string& atlasName, const std::string& spriteName,
                                                  const std::shared_ptr<Texture2D>& tex);

    // Copies every pixel of tex into atlasTex at rect's corner and uploads; returns rect.
    static RectInt DrawIntoAtlas(Texture2D& atlasTex, const Texture2D& tex, RectInt rect);
    static void CleanAtlas(Texture2D& atlasTex, bool apply);
    // Grows a page keeping its content at the same pixels; sprites on it are redrawn at the new size.
    void ResizeAtlas(const std::string& atlasName, Texture2D& atlasTex, int width, int height);

    // Asset paths of a packed atlas and of a loose image.
    static std::string PackedAtlasPath(const std::string& atlasName);
    static std::string LooseImagePath(const std::string& atlasName, const std::string& spriteName);

    // Null restores the resource manager as the source.
    static void SetAssetSource(std::shared_ptr<AtlasAssetSource> source);
    static AtlasAssetSource& assetSource();

    // Forgets every table (a new engine, a new test). Pages and sprites live on with their holders.
    static void Reset();

private:
    static std::shared_ptr<Texture2D> NewPage(const std::string& atlasName, int size, size_t index);

    static inline std::shared_ptr<AtlasAssetSource> s_Source;
};

}  // namespace bv::fw
