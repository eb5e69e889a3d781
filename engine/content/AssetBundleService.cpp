/*
 * Opens packages by location or stream, keeps them in a list under unique names, and hands out
 * their assets at once or on a later frame. Immediate and queued package loads both go through
 * adopt, which refuses a duplicate name, builds the bundle, records it and registers its scenes.
 * Asynchronous calls just queue a request; the FrameStart phase or CompleteNow passes it to
 * finish, which runs the same synchronous code. Unload reverses adopt. A package that cannot be
 * read is logged and comes back as null.
 */
#include "engine/content/AssetBundleService.h"

#include <cxxabi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "engine/content/AssetResolver.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/WebUrl.h"
#include "engine/io/ZipArchive.h"

namespace bv {

std::string AssetType::Demangle(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    // The demangler returns a malloc'd buffer, hence free. On failure the pointer is null, which
    // free ignores, and the mangled name is used instead.
    std::free(plain);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

namespace {

std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads in 64 KB pieces until a read returns 0, so a large package is not held in memory for its
// checksum. The position is set to the start before and after, so the caller can parse the stream
// next.
uint32_t Crc32Of(Stream& stream) {
    stream.SetPosition(0);
    uLong crc = crc32(0, nullptr, 0);
    std::vector<uint8_t> buffer(64 * 1024);
    while (size_t n = stream.Read(buffer.data(), 0, buffer.size())) crc = crc32(crc, buffer.data(), uInt(n));
    stream.SetPosition(0);
    return uint32_t(crc);
}

}  // namespace

void RegisterDefaultAssetLoaders() {
    // The initializer of a local static runs once per process, so a second service or a direct
    // call does not register the loaders again.
    static const bool registered = [] {
        auto& registry = AssetLoaderRegistry::Default();
        RegisterRenderAssetLoaders(registry);
        RegisterTemplateAssetLoaders(registry, ComponentRegistry::Default(), AssetResolver::Default());
        return true;
    }();
    (void)registered;
}

AssetBundleService::AssetBundleService(Engine& engine) : m_Engine(engine) { RegisterDefaultAssetLoaders(); }

AssetBundleService::~AssetBundleService() { UnloadAllAssetBundles(true); }

AssetBundleService& AssetBundleService::Current() {
    Engine* engine = Engine::current();
    if (!engine) throw std::logic_error("AssetBundleService needs a running engine");
    return engine->extension<AssetBundleService>();
}

bool AssetBundleService::isLoaded(std::string_view name, bool logError) const {
    bool loaded = GetLoadedAssetBundle(name) != nullptr;
    if (loaded && logError) {
        Log::Error("The AssetBundle '" + std::string(name) +
                   "' can't be loaded because another AssetBundle with the same name is already loaded.");
    }
    return loaded;
}

std::shared_ptr<AssetBundle> AssetBundleService::adopt(std::shared_ptr<Stream> stream, const std::string& name) {
    // The name is tested before the stream is parsed, so a duplicate costs no parsing and leaves
    // the loaded package untouched.
    if (isLoaded(name, true)) return nullptr;
    std::shared_ptr<AssetBundle> bundle;
    try {
        bundle = AssetBundle::LoadFromStream(std::move(stream), name);
    } catch (const std::exception& e) {
        Log::Error("Failed to read AssetBundle '" + name + "': " + e.what());
        return nullptr;
    }
    // The record goes in first: registerScenes writes the scene names into m_Loaded.back().
    m_Loaded.push_back({bundle, {}});
    registerScenes(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundleService::openLocation(const std::string& location, uint32_t crc) {
    WebUrl url = WebUrl::Parse(location);
    std::shared_ptr<Stream> stream;
    std::string name;
    try {
        if (url.kind == WebUrlKind::Jar) {
            auto zip = ZipArchive::Open(url.path, &url.error);
            std::string bytes;
            if (!zip || !zip->readEntry(url.entry, bytes, &url.error)) throw IoError(url.error);
            // NOTE: a zip entry cannot be seeked, so a package inside the app package is read whole.
            stream = std::make_shared<MemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()), false);
            name = LastSegment(url.entry);
        } else {
            // A location that is neither a jar, a network nor a file URL is taken as a plain path,
            // as it stands.
            std::string path = url.kind == WebUrlKind::File ? url.path : location;
            if (url.kind == WebUrlKind::Network) throw IoError("only local locations are supported");
            stream = std::shared_ptr<Stream>(FileStream::OpenRead(path));
            name = LastSegment(path);
        }
        // A crc of 0 skips the check. Otherwise all bytes are read once here, before any parsing,
        // and Crc32Of leaves the stream at its start for the package reader.
        if (crc != 0 && Crc32Of(*stream) != crc) throw IoError("CRC mismatch");
    } catch (const std::exception& e) {
        Log::Error("Unable to open AssetBundle '" + location + "': " + e.what());
        return nullptr;
    }
    return adopt(std::move(stream), name);
}

std::shared_ptr<AssetBundle> AssetBundleService::LoadFromFile(const std::string& location, uint32_t crc) {
    return openLocation(location, crc);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleService::LoadFromFileAsync(const std::string& location,
                                                                                uint32_t crc, std::string_view) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->m_Location = location;
    request->m_Crc = crc;
    // Noting the frame lets onPhase hold the request back until the count has moved on: one made
    // in frame 10 is finished in frame 11 at the earliest, unless CompleteNow takes it sooner.
    request->m_StartFrame = m_Engine.time().frameCount;
    m_PendingBundles.push_back(request);
    return request;
}

std::shared_ptr<AssetBundle> AssetBundleService::LoadFromStream(std::shared_ptr<Stream> stream, const std::string& name) {
    if (!stream) {
        Log::Error("AssetBundle.LoadFromStream: the stream is null");
        return nullptr;
    }
    return adopt(std::move(stream), name);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleService::LoadFromStreamAsync(std::shared_ptr<Stream> stream,
                                                                                  const std::string& name) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->m_Stream = std::move(stream);
    request->m_Name = name;
    request->m_StartFrame = m_Engine.time().frameCount;
    m_PendingBundles.push_back(request);
    return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundleService::GetAllLoadedAssetBundles() const {
    std::vector<std::shared_ptr<AssetBundle>> all;
    for (auto& l : m_Loaded) all.push_back(l.bundle);
    return all;
}

std::shared_ptr<AssetBundle> AssetBundleService::GetLoadedAssetBundle(std::string_view name) const {
    for (auto& l : m_Loaded)
        if (l.bundle->name() == name) return l.bundle;
    return nullptr;
}

std::shared_ptr<Object> AssetBundleService::LoadAsset(AssetBundle& bundle, const std::string& assetName,
                                                      const AssetType& type) {
    auto obj = bundle.LoadAsset(assetName);
    return obj ? type.cast(obj) : nullptr;
}

std::shared_ptr<AssetBundleRequest> AssetBundleService::LoadAssetAsync(std::shared_ptr<AssetBundle> bundle,
                                                                       const std::string& assetName, AssetType type) {
    auto request = std::make_shared<AssetBundleRequest>();
    request->m_Bundle = std::move(bundle);
    request->m_AssetName = assetName;
    request->m_Type = std::move(type);
    request->m_StartFrame = m_Engine.time().frameCount;
    m_PendingAssets.push_back(request);
    return request;
}

bool AssetBundleService::Unload(AssetBundle& bundle, bool unloadAllLoadedObjects) {
    auto it = std::find_if(m_Loaded.begin(), m_Loaded.end(), [&](const Loaded& l) { return l.bundle.get() == &bundle; });
    if (it == m_Loaded.end()) return false;
    // The record is moved out before the erase because the list may hold the last reference; gone
    // keeps the bundle alive until this method returns. After that, the caller's reference is good
    // only if someone else owns the bundle.
    Loaded gone = std::move(*it);
    m_Loaded.erase(it);
    // Builders go before the reader, so no scene stays on offer whose package can no longer be
    // read.
    for (auto& scene : gone.scenes) m_Engine.scenes().UnregisterBuilder(scene);
    gone.bundle->Unload(unloadAllLoadedObjects);
    return true;
}

void AssetBundleService::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
    while (!m_Loaded.empty()) Unload(*m_Loaded.back().bundle, unloadAllLoadedObjects);
}

std::shared_ptr<AssetBundleManifest> AssetBundleService::GetManifest() const {
    auto bundle = GetLoadedAssetBundle(AssetBundleManifest::kPackageName);
    return bundle ? bundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kAssetName) : nullptr;
}

void AssetBundleService::registerScenes(const std::shared_ptr<AssetBundle>& bundle) {
    Loaded& record = m_Loaded.back();
    // The builder holds a weak reference, since a shared one stored in the scene manager would
    // keep the package alive. If the package is gone when the scene is asked for, the builder
    // returns false.
    std::weak_ptr<AssetBundle> weak = bundle;
    for (const auto& assetName : bundle->GetAllAssetNames()) {
        if (bundle->GetAssetType(assetName) != SceneAsset::kType) continue;
        std::string sceneName = SceneAsset::SceneNameOf(assetName);
        m_Engine.scenes().RegisterBuilder(sceneName, [weak, assetName](Scene& scene) {
            auto owner = weak.lock();
            auto asset = owner ? owner->LoadAsset<SceneAsset>(assetName) : nullptr;
            return asset && asset->Build(scene);
        });
        record.scenes.push_back(sceneName);
    }
}

void AssetBundleService::finish(AssetBundleCreateRequest& request) {
    // The result is stored before complete(), so code that reacts to completion can already read
    // it. Moving the stream out leaves the request without a hold on it.
    request.m_Bundle = request.m_Stream ? LoadFromStream(std::move(request.m_Stream), request.m_Name)
                                        : openLocation(request.m_Location, request.m_Crc);
    request.setProgress(1.0f);
    request.complete();
}

void AssetBundleService::finish(AssetBundleRequest& request) {
    if (request.m_Bundle) request.m_Asset = LoadAsset(*request.m_Bundle, request.m_AssetName, request.m_Type);
    // Lets go of the package, so a caller keeping the finished request does not keep the package
    // alive as well.
    request.m_Bundle.reset();
    request.setProgress(1.0f);
    request.complete();
}

bool AssetBundleService::CompleteNow(const std::shared_ptr<AssetBundleCreateRequest>& request) {
    auto it = std::find(m_PendingBundles.begin(), m_PendingBundles.end(), request);
    if (!request || it == m_PendingBundles.end()) return false;
    // Taken off the list before finishing: completion code may queue new loads, which could
    // invalidate the iterator, and onPhase must not finish the same request again.
    m_PendingBundles.erase(it);
    finish(*request);
    return true;
}

bool AssetBundleService::CompleteNow(const std::shared_ptr<AssetBundleRequest>& request) {
    auto it = std::find(m_PendingAssets.begin(), m_PendingAssets.end(), request);
    if (!request || it == m_PendingAssets.end()) return false;
    m_PendingAssets.erase(it);
    finish(*request);
    return true;
}

void AssetBundleService::onPhase(FramePhase phase) {
    if (phase != FramePhase::FrameStart) return;
    int frame = m_Engine.time().frameCount;
    // Requests made during this frame's start (by a completion callback) wait for the next one.
    auto bundles = std::move(m_PendingBundles);
    // A moved-from vector has unspecified contents, so it is emptied before requests are put back
    // into it.
    m_PendingBundles.clear();
    for (auto& request : bundles) {
        if (request->m_StartFrame >= frame) {
            m_PendingBundles.push_back(request);
            continue;
        }
        finish(*request);
    }
    // Packages are finished before assets. An asset request queued by a package's completion is in
    // this list too, but its frame equals the current one, so the loop puts it back: queued in
    // frame 11, it is finished in frame 12.
    auto assets = std::move(m_PendingAssets);
    m_PendingAssets.clear();
    for (auto& request : assets) {
        if (request->m_StartFrame >= frame) {
            m_PendingAssets.push_back(request);
            continue;
        }
        finish(*request);
    }
}

}  // namespace bv
