#pragma once
// A loaded content package: its reader and the assets loaded from it, which it owns. Built from
// a location or a seekable stream (plain file, memory, deciphering stream); the stream is kept
// for later asset reads, so closing the caller's reference early is fine.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AssetLoaderRegistry.h"
#include "engine/content/PackageReader.h"
#include "engine/core/Object.h"

namespace bv {

class AssetBundle : public Object {
public:
    // Throws PackageError for a package that cannot be read.
    static std::shared_ptr<AssetBundle> LoadFromStream(std::shared_ptr<Stream> stream, std::string name,
                                                       const AssetLoaderRegistry* registry = nullptr);
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string name,
                                                     const AssetLoaderRegistry* registry = nullptr);
    ~AssetBundle() override;

    std::string_view typeName() const override { return "AssetBundle"; }

    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;
    // The type name stored for the asset, or empty.
    std::string GetAssetType(const std::string& assetName) const;

    // Loads (once; later calls return the same object) or null when the package has no such
    // asset or it cannot be read, with the reason logged as an error.
    std::shared_ptr<Object> LoadAsset(const std::string& assetName);
    // Null also when the asset is of another type.
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(assetName));
    }

    // Drops the reader; with unloadAllLoadedObjects the loaded assets are destroyed as well,
    // otherwise they live on with whoever still holds them.
    void Unload(bool unloadAllLoadedObjects);
    bool isUnloaded() const { return !m_Reader; }
    // True once an entry read failed its checks (checksum, bounds): the file on disk is damaged.
    bool isDamaged() const { return m_Damaged; }

private:
    AssetBundle(std::string name, std::unique_ptr<PackageReader> reader, const AssetLoaderRegistry* registry);

    std::unique_ptr<PackageReader> m_Reader;
    const AssetLoaderRegistry* m_Registry;
    std::unordered_map<std::string, std::shared_ptr<Object>> m_Loaded;
    bool m_Damaged = false;
};

}  // namespace bv
