#pragma once
// Asset type name (as stored in a package's TOC) -> function that turns entry bytes into an
// engine asset. Types register explicitly: RegisterContentAssetLoaders lists this library's
// types; engine/render adds "Texture2D" and "Sprite" with its own list
// (call it on AssetLoaderRegistry::Default() at start, before packages are loaded).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace bv {

// name: the asset's name in its package. Throws any std::exception for bad bytes.
using AssetLoader = std::function<std::shared_ptr<Object>(const std::string& name, std::vector<uint8_t> bytes)>;

class AssetLoaderRegistry {
public:
    // Replaces an earlier loader of the same type.
    void Register(const std::string& type, AssetLoader loader);
    bool IsRegistered(const std::string& type) const { return m_Loaders.count(type) != 0; }
    std::vector<std::string> RegisteredTypes() const;

    // Throws std::runtime_error naming the asset for an unknown type or a failed loader.
    std::shared_ptr<Object> Load(const std::string& type, const std::string& name, std::vector<uint8_t> bytes) const;

    // The process-wide registry, with this library's types already registered.
    static AssetLoaderRegistry& Default();

private:
    std::unordered_map<std::string, AssetLoader> m_Loaders;
};

// TextAsset, Material, Shader, EffectPack, TweenPack, AudioClip, AssetBundleManifest.
void RegisterContentAssetLoaders(AssetLoaderRegistry& registry);

}  // namespace bv
