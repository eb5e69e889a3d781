#include "framework/resources/AtlasResourceSource.h"

#include "framework/core/Debugger.h"

namespace bv::fw {

void AtlasResourceSource::LoadSpriteAtlas(const std::string& assetPath, AtlasCallback done) {
    Debugger::LogError("AtlasManager: no ResourceManager to load " + assetPath);
    done(nullptr);
}

std::shared_ptr<Texture2D> AtlasResourceSource::LoadTexture(const std::string& assetPath) {
    Debugger::LogError("AtlasManager: no ResourceManager to load " + assetPath);
    return nullptr;
}

}  // namespace bv::fw
