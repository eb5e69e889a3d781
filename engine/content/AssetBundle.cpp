/*
 * Serves named assets out of a package, loading each on request and remembering the result. The
 * static loaders open a PackageReader and hand it to a new bundle; LoadAsset then finds the entry,
 * reads its bytes and lets the registry build an object by the entry's type. Unload drops both the
 * reader and the remembered objects, after which lookups report nothing and LoadAsset fails.
 */
#include "engine/content/AssetBundle.h"

#include "engine/core/Log.h"
#include "engine/io/FileStream.h"

namespace bv {

// The registry is kept as a plain pointer and used by later loads, so it must outlive the bundle.
AssetBundle::AssetBundle(std::string name, std::unique_ptr<PackageReader> reader, const AssetLoaderRegistry* registry)
    : Object(std::move(name)), m_Reader(std::move(reader)), m_Registry(registry) {}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromStream(std::shared_ptr<Stream> stream, std::string name,
                                                         const AssetLoaderRegistry* registry) {
    auto reader = PackageReader::Open(std::move(stream));
    return std::shared_ptr<AssetBundle>(
        new AssetBundle(std::move(name), std::move(reader), registry ? registry : &AssetLoaderRegistry::Default()));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string name,
                                                       const AssetLoaderRegistry* registry) {
    std::shared_ptr<Stream> file;
    try {
        file = FileStream::OpenRead(path);
    } catch (const IoError& e) {
        // A file that cannot be opened is reported as PackageError, so callers see the same type
        // as for a bad package.
        throw PackageError(e.what());
    }
    return LoadFromStream(std::move(file), std::move(name), registry);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (!m_Reader) return names;
    for (const auto& e : m_Reader->entries()) names.push_back(e.name);
    return names;
}

bool AssetBundle::Contains(const std::string& assetName) const { return m_Reader && m_Reader->contains(assetName); }

// Gives an empty string for an unknown name and also after Unload.
std::string AssetBundle::GetAssetType(const std::string& assetName) const {
    const PackageEntry* e = m_Reader ? m_Reader->find(assetName) : nullptr;
    return e ? e->type : std::string();
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& assetName) {
    // A remembered object that now counts as null is not returned; the load below runs again and
    // replaces its entry.
    if (auto it = m_Loaded.find(assetName); it != m_Loaded.end() && !IsNull(it->second.get())) return it->second;
    if (!m_Reader) {
        Log::Error("AssetBundle " + name() + ": LoadAsset after Unload: " + assetName);
        return nullptr;
    }
    const PackageEntry* e = m_Reader->find(assetName);
    // An unknown name returns null without logging, unlike a failed load.
    if (!e) return nullptr;
    try {
        auto asset = m_Registry->Load(e->type, e->name, m_Reader->ReadEntry(*e));
        m_Loaded[assetName] = asset;
        return asset;
    } catch (const PackageError& ex) {
        // Only a PackageError marks the bundle as damaged; other loader exceptions are just
        // logged, and neither kind reaches the caller.
        m_Damaged = true;
        Log::Error("AssetBundle " + name() + ": " + ex.what());
        return nullptr;
    } catch (const std::exception& ex) {
        Log::Error("AssetBundle " + name() + ": " + ex.what());
        return nullptr;
    }
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        // Destroys the objects even if others still hold pointers to them. Without the flag only
        // the bundle's references go, and objects held elsewhere live on.
        for (auto& [n, asset] : m_Loaded) Object::DestroyImmediate(asset.get());
    }
    m_Loaded.clear();
    m_Reader.reset();
}

}  // namespace bv
