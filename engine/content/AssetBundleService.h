#pragma once
// The engine's package services, one per engine (an extension): load a package by location or
// from a seekable stream, now or as an awaitable operation decoded on a later frame; the list of
// loaded packages by name; assets by name and type; unloading; the manifest. Packages holding
// scene assets make those scenes loadable through the scene manager while they are loaded.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace bv {

class ComponentRegistry;
class AssetResolver;

// The type an asset is asked for. A sprite entry also answers as its texture, so a PNG packed
// once serves both uses.
struct AssetType {
    std::string name;
    std::function<std::shared_ptr<Object>(const std::shared_ptr<Object>&)> cast;

    template <class T>
    static AssetType Of() {
        return {TypeName<T>(), [](const std::shared_ptr<Object>& o) -> std::shared_ptr<Object> {
                    if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
                    if constexpr (std::is_same_v<T, Texture2D>) {
                        if (auto s = std::dynamic_pointer_cast<Sprite>(o)) return s->texture();
                    }
                    return nullptr;
                }};
    }
    static AssetType Any() {
        return {"Object", [](const std::shared_ptr<Object>& o) { return o; }};
    }

private:
    // The unqualified class name, for messages.
    static std::string Demangle(const char* mangled);
    template <class T>
    static const std::string& TypeName() {
        static const std::string name = Demangle(typeid(T).name());
        return name;
    }
};

class AssetBundleCreateRequest : public AsyncOperation {
public:
    // Null until done, and after a failed load (the reason is logged).
    const std::shared_ptr<AssetBundle>& assetBundle() const { return m_Bundle; }

private:
    friend class AssetBundleService;
    std::string m_Location;           // by location, or
    std::shared_ptr<Stream> m_Stream;  // from a stream
    std::string m_Name;
    uint32_t m_Crc = 0;
    int m_StartFrame = 0;
    std::shared_ptr<AssetBundle> m_Bundle;
};

class AssetBundleRequest : public AsyncOperation {
public:
    // Null until done, and when the package has no such asset of that type.
    const std::shared_ptr<Object>& asset() const { return m_Asset; }
    template <class T>
    std::shared_ptr<T> assetAs() const { return std::dynamic_pointer_cast<T>(m_Asset); }

private:
    friend class AssetBundleService;
    std::shared_ptr<AssetBundle> m_Bundle;
    std::string m_AssetName;
    AssetType m_Type;
    int m_StartFrame = 0;
    std::shared_ptr<Object> m_Asset;
};

class AssetBundleService : public EngineExtension {
public:
    explicit AssetBundleService(Engine& engine);
    ~AssetBundleService() override;

    // The service of the current engine (created on first use).
    static AssetBundleService& Current();

    // location: a file path, a "file://" URL or a "jar:file://APP!/assets/NAME" entry. The
    // package is named after the location's last path segment. crc, when not 0, must equal the
    // CRC-32 of the file's bytes. Null (and logged) when it cannot be read, or when a package of
    // that name is already loaded.
    std::shared_ptr<AssetBundle> LoadFromFile(const std::string& location, uint32_t crc = 0);
    // The same, decoded on a later frame. cacheVersion is accepted for callers that pass one;
    // every location is local, so there is no download cache to key.
    std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& location, uint32_t crc = 0,
                                                                std::string_view cacheVersion = {});
    // The stream must stay readable and seekable; the package keeps it for later asset reads.
    std::shared_ptr<AssetBundle> LoadFromStream(std::shared_ptr<Stream> stream, const std::string& name);
    std::shared_ptr<AssetBundleCreateRequest> LoadFromStreamAsync(std::shared_ptr<Stream> stream,
                                                                  const std::string& name);

    // In load order.
    std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles() const;
    std::shared_ptr<AssetBundle> GetLoadedAssetBundle(std::string_view name) const;

    // Null when the package has no such asset, or it is not of that type.
    std::shared_ptr<Object> LoadAsset(AssetBundle& bundle, const std::string& assetName, const AssetType& type);
    template <class T>
    std::shared_ptr<T> LoadAsset(AssetBundle& bundle, const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(bundle, assetName, AssetType::Of<T>()));
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::shared_ptr<AssetBundle> bundle, const std::string& assetName,
                                                       AssetType type);

    // Drops the package from the loaded list (so its name can load again); with
    // unloadAllLoadedObjects its loaded assets are destroyed too. False for a package not loaded.
    bool Unload(AssetBundle& bundle, bool unloadAllLoadedObjects);
    void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

    // The manifest asset of a loaded "StreamingAssets" package, or null.
    std::shared_ptr<AssetBundleManifest> GetManifest() const;

    // Finishes a pending asynchronous load now, in the calling frame, as reading a request's
    // result early does in mainstream engines. False when it is not pending here (done already).
    bool CompleteNow(const std::shared_ptr<AssetBundleCreateRequest>& request);
    bool CompleteNow(const std::shared_ptr<AssetBundleRequest>& request);

    void onPhase(FramePhase phase) override;

private:
    void finish(AssetBundleCreateRequest& request);
    void finish(AssetBundleRequest& request);
    std::shared_ptr<AssetBundle> openLocation(const std::string& location, uint32_t crc);
    std::shared_ptr<AssetBundle> adopt(std::shared_ptr<Stream> stream, const std::string& name);
    bool isLoaded(std::string_view name, bool logError) const;
    void registerScenes(const std::shared_ptr<AssetBundle>& bundle);
    void unregisterScenes(const AssetBundle& bundle);

    struct Loaded {
        std::shared_ptr<AssetBundle> bundle;
        std::vector<std::string> scenes;
    };
    Engine& m_Engine;
    std::vector<Loaded> m_Loaded;
    std::vector<std::shared_ptr<AssetBundleCreateRequest>> m_PendingBundles;
    std::vector<std::shared_ptr<AssetBundleRequest>> m_PendingAssets;
};

// Sprite entries: UTF-8 JSON ({"pivot": [x, y], "pixelsPerUnit": n, "border": [l, b, r, t],
// "rect": [x, y, w, h]}, all optional), one NUL byte, then the PNG file.
std::vector<uint8_t> EncodeSpriteEntry(const nlohmann::json& meta, std::span<const uint8_t> png);

// Texture2D (PNG bytes) and Sprite (above).
void RegisterRenderAssetLoaders(AssetLoaderRegistry& registry);
// ObjectTemplate and Scene (JSON), whose components are read with the given registry.
void RegisterTemplateAssetLoaders(AssetLoaderRegistry& registry, const ComponentRegistry& components,
                                  const AssetResolver& resolver);
// Both of the above on AssetLoaderRegistry::Default(), once per process, with the default
// component registry and resolver. The service does it when it is created; code that reads
// packages through AssetBundle alone calls it first.
void RegisterDefaultAssetLoaders();

}  // namespace bv
