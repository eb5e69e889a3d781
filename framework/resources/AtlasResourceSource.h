#pragma once
// The atlas manager's assets from the resource manager: packed atlases asynchronously, loose
// images synchronously, both through its single-asset cache.
#include "framework/resources/AtlasAssetSource.h"

namespace bv::fw {

class AtlasResourceSource : public AtlasAssetSource {
public:
    void LoadSpriteAtlas(const std::string& assetPath, AtlasCallback done) override;
    std::shared_ptr<Texture2D> LoadTexture(const std::string& assetPath) override;
};

}  // namespace bv::fw
