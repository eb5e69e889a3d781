#pragma once
// Where the atlas manager gets its packed atlases and loose images. The default goes through the
// resource manager; tests and tools can hand in another source of real assets.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/SpriteAtlas.h"
#include "engine/render/Texture2D.h"

namespace bv::fw {

class AtlasAssetSource {
public:
    using AtlasCallback = std::function<void(std::shared_ptr<SpriteAtlas>)>;
    virtual ~AtlasAssetSource() = default;

    // Must call done exactly once, with null when the atlas cannot be had (now or later).
    virtual void LoadSpriteAtlas(const std::string& assetPath, AtlasCallback done) = 0;
    // Null when the image is missing.
    virtual std::shared_ptr<Texture2D> LoadTexture(const std::string& assetPath) = 0;
};

}  // namespace bv::fw
