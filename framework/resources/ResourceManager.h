#pragma once
// The one place content is loaded: finds the package of an asset through the manifest, reads it
// from the update directory or the app package (through a CABStream in EncryptAll), loads its
// dependencies first, loads assets from it and keeps reference counts of packages and assets.
// Asynchronous loads are frame tasks on this component; requests for one package join one task
// through m_LoadRequests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetBundleService.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/resources/Hash128.h"

namespace bv::fw {

class ResourceManager : public Manager {
public:
    using Objects = std::vector<std::shared_ptr<Object>>;
    using AssetsCallback = std::function<void(const Objects& assets)>;
    using Action = std::function<void()>;
    // (1-based index of the package just loaded, number of packages, its name).
    using LoadAssetBundleProgress = std::function<void(int index, int count, const std::string& name)>;

    struct AssetBundleInfo {
        std::shared_ptr<AssetBundle> m_AssetBundle;
        int32_t m_ReferencedCount = 0;
    };
    // Not the update index's AssetInfo: one asset key held by this manager.
    struct AssetInfo {
        int32_t m_ReferencedCount = 0;
        std::shared_ptr<Object> m_Asset;  // null when the package had no such asset
    };
    struct LoadAssetRequest {
        AssetType assetType;
        std::vector<std::string> assetNames;
        AssetsCallback luaFunc;    // the script side's callback (bound by the Lua host)
        AssetsCallback sharpFunc;  // a native callback
    };

    ResourceManager();
    ~ResourceManager() override;
    std::string_view typeName() const override { return "ResourceManager"; }

    // The pass phrase K and salt prefix S of the package cipher, from the build settings.
    static const std::string& K();
    static const std::string& S();

    void Init(const std::string& manifestName, Action initOK);
    const std::vector<std::string>& GetAllAssetBundleList() const { return m_AllManifest; }
    // Package name of a package key or asset key, or nullopt (logged) when the manifest lacks it.
    std::optional<std::string> GetRealAssetBundlePath(const std::string& assetName) const;
    Hash128 GetBundleHash(const std::string& abName) const;

    // Single asset, asynchronous. A cached path calls back before the call returns.
    void LoadResource(const std::string& assetPath, const AssetType& type,
                      std::function<void(std::shared_ptr<Object>)> func);
    template <class T>
    void LoadResource(const std::string& assetPath, std::function<void(std::shared_ptr<T>)> func) {
        LoadResource(assetPath, TypeOf<T>(), [func = std::move(func)](std::shared_ptr<Object> o) {
            if (func) func(std::dynamic_pointer_cast<T>(o));
        });
    }
    void LoadPrefab(const std::string& assetPath, std::function<void(std::shared_ptr<ObjectTemplate>)> func) {
        LoadResource<ObjectTemplate>(assetPath, std::move(func));
    }
    // Several assets of one package; the callbacks get the results in the order of assetNames.
    void LoadAsset(const std::string& assetName, std::vector<std::string> assetNames, const AssetType& type,
                   AssetsCallback action, AssetsCallback func = {});
    template <class T>
    void LoadAsset(const std::string& assetName, std::vector<std::string> assetNames, AssetsCallback action,
                   AssetsCallback func = {}) {
        LoadAsset(assetName, std::move(assetNames), TypeOf<T>(), std::move(action), std::move(func));
    }

    std::shared_ptr<Object> LoadResourceSync(const std::string& assetPath, const AssetType& type);
    template <class T>
    std::shared_ptr<T> LoadResourceSync(const std::string& assetPath) {
        return std::dynamic_pointer_cast<T>(LoadResourceSync(assetPath, TypeOf<T>()));
    }
    std::shared_ptr<ObjectTemplate> LoadPrefabSync(const std::string& assetPath) {
        return LoadResourceSync<ObjectTemplate>(assetPath);
    }
    Objects LoadAssetSync(const std::string& assetName, const std::vector<std::string>& assetNames,
                          const AssetType& type);
    template <class T>
    Objects LoadAssetSync(const std::string& assetName, const std::vector<std::string>& assetNames) {
        return LoadAssetSync(assetName, assetNames, TypeOf<T>());
    }
    // The package's count is not raised.
    std::shared_ptr<AssetBundle> LoadAssetBundleSync(const std::string& abName, const AssetType& type = AssetType::Any());
    template <class T>
    std::shared_ptr<AssetBundle> LoadAssetBundleSync(const std::string& abName) {
        return LoadAssetBundleSync(abName, TypeOf<T>());
    }

    // A fresh copy of a text asset's bytes / its text; nullopt when it is missing.
    std::optional<std::vector<uint8_t>> LoadBytesSyncLua(const std::string& assetPath);
    std::optional<std::string> LoadStringSyncLua(const std::string& assetPath);

    // Preloading by pattern: "x*" matches names beginning "x" (every "*" removed), anything else
    // one name exactly.
    void GetNeedLoadAbs(const std::string& abNameMatch, std::vector<std::string>& needLoadAbs) const;
    // For scripts: one call per matching package, (i + 1, number of matches, name), also for a
    // package that was already held or failed to load, so a script can wait for the count.
    void LoadAssetBundlePrev(const std::string& abNameMatch, LoadAssetBundleProgress call);
    // The boot's preload task, running on this manager; a caller's task waits with co_await. Its
    // calls count only the packages it actually loads, dependencies first (p of m), so a
    // progress bar adds shares for real work only.
    TaskHandle LoadAssetBundlePrevAsync(const std::string& abNameMatch, LoadAssetBundleProgress call);

    // The record only while the package and every recorded dependency are held.
    AssetBundleInfo* GetLoadedAssetBundle(const std::string& abName);

    void UnloadAsset(const std::string& assetName, bool isThorough = false);
    void UnloadAssetBundle(const std::string& assetName, bool isThorough = false);
    void UnloadCleanAssetBundle();

    bool IsBackgroundDownloadFinish() const { return m_bIsBackgroundDownloadFinish; }
    void SetIsBackgroundDownloadFinish(bool finished) { m_bIsBackgroundDownloadFinish = finished; }

    // State for tests and tools.
    const std::string& BaseDownloadingURL() const { return m_BaseDownloadingURL; }
    const std::shared_ptr<AssetBundleManifest>& Manifest() const { return m_AssetBundleManifest; }
    const std::unordered_map<std::string, AssetBundleInfo>& LoadedAssetBundles() const { return m_LoadedAssetBundles; }
    const std::unordered_map<std::string, AssetInfo>& LoadedAssets() const { return m_LoadedAsset; }
    bool HasLoadRequest(const std::string& abName) const { return m_LoadRequests.count(abName) != 0; }
    bool IsCached(const std::string& assetPath) const { return m_LoadedUObjects.count(assetPath) != 0; }
    // Engine package loads started so far (synchronous and asynchronous).
    int PackageLoadsStarted() const { return m_PackageLoadsStarted; }
    // Time per frame that asynchronous loads may spend finishing engine loads at once instead of
    // waiting a frame for each (0: always wait, as the engine alone would).
    void SetFrameBudgetSeconds(double seconds) { m_FrameBudgetSeconds = seconds > 0 ? seconds : 0; }

private:
    // NOTE: AssetType::Of demangles the type name; made once per type, not per call.
    template <class T>
    static const AssetType& TypeOf() {
        static const AssetType type = AssetType::Of<T>();
        return type;
    }
    using LoadedHook = std::function<void(const std::string& abName)>;
    // Packages that failed during one load and its dependency loads: each is tried once, so a
    // chain of missing packages costs one open each instead of doubling at every level.
    using FailedSet = std::unordered_set<std::string>;
    // One asynchronous load with its dependency loads.
    struct LoadScope {
        FailedSet failed;
        // Set once the task runs in a frame step of its own rather than inside the call that
        // asked for it: from then on engine loads may finish at once, within the frame's budget.
        bool inStep = false;
    };

    Task OnLoadAsset(std::string abName, LoadedHook loaded, std::shared_ptr<LoadScope> scope = nullptr);
    // chain: the packages whose loads led to this one (dependency cycles are cut there).
    Task OnLoadAssetBundle(std::string abName, AssetType type, LoadedHook loaded, std::shared_ptr<LoadScope> scope,
                           std::vector<std::string> chain = {});
    // Waits for an engine load as briefly as the frame allows: the first wait of a load started
    // by a caller is the end of this frame (so callbacks never run inside the caller's call);
    // then the load is finished at once while this frame's budget lasts, else on a later frame.
    template <class Request>
    Task AwaitEngine(std::shared_ptr<Request> request, std::shared_ptr<LoadScope> scope);
    bool WithinFrameBudget();
    bool LoadAssetBundleSyncInternal(const std::string& abName, const AssetType& type, FailedSet& failed,
                                     std::vector<std::string>* chain = nullptr);
    Task OnLoadAssetBundlePrev(std::vector<std::string> names, LoadAssetBundleProgress call, bool everyMatch);
    // A package read from the update directory that turned out damaged is checked and repaired
    // by the update at the next start.
    void ReportDamaged(const std::string& abName, const std::shared_ptr<AssetBundle>& bundle);

    // Dependencies of a package (empty for the manifest package or before Init).
    std::vector<std::string> DependenciesOf(const std::string& abName, const AssetType& type) const;
    // Opens the package by its location rules: a stream in EncryptAll, else a location.
    std::shared_ptr<AssetBundle> OpenSync(const std::string& abName);
    std::shared_ptr<AssetBundleCreateRequest> OpenAsync(const std::string& abName);
    std::string LocationOf(const std::string& abName) const;
    std::shared_ptr<Stream> OpenCipherStream(const std::string& abName) const;
    // Takes a package into m_LoadedAssetBundles (count 0 when new). False for a null package.
    bool Hold(const std::string& abName, std::shared_ptr<AssetBundle> bundle);
    void ReleaseAssetBundle(const std::string& abName, bool isThorough);
    // Loads one asset (or takes the held one) and counts it.
    std::shared_ptr<Object> TakeLoadedAsset(const std::string& key);
    std::shared_ptr<Object> StoreAsset(const std::string& key, const std::string& assetName,
                                       std::shared_ptr<Object> asset);
    // Package of an asset path split at the last "/" before its first "."; nullopt when it does not split.
    std::optional<std::string> PackageOfPath(const std::string& assetPath, bool logMissing) const;
    std::optional<std::string> PackageOfAssetKey(const std::string& key) const;
    std::optional<std::string> Resolve(const std::string& assetName, bool logMissing) const;
    static bool SplitAssetPath(const std::string& path, std::string& key, std::string& asset);
    static bool IsManifestType(const AssetType& type);
    bool IsUpdated(const std::string& abName) const;
    std::string BaseLocation() const;
    // Tasks need an active owner; a request that cannot start is dropped with an error.
    bool CanRunTasks(const std::string& what) const;

    std::string m_BaseDownloadingURL;
    std::vector<std::string> m_AllManifest;
    std::shared_ptr<AssetBundleManifest> m_AssetBundleManifest;
    std::unordered_map<std::string, std::vector<std::string>> m_Dependencies;
    std::unordered_map<std::string, AssetBundleInfo> m_LoadedAssetBundles;
    std::unordered_map<std::string, AssetInfo> m_LoadedAsset;
    std::unordered_map<std::string, std::vector<LoadAssetRequest>> m_LoadRequests;
    std::unordered_map<std::string, std::shared_ptr<Object>> m_LoadedUObjects;
    bool m_bIsBackgroundDownloadFinish = false;

    // Engine loads in flight by package name: a second load of the same package waits for the
    // first instead of asking the engine twice (which refuses a package loaded twice).
    std::unordered_map<std::string, std::shared_ptr<AssetBundleCreateRequest>> m_InFlight;
    int m_PackageLoadsStarted = 0;
    double m_FrameBudgetSeconds = 0.008;
    double m_SpentThisFrame = 0;
    int m_BudgetFrame = -1;
    // Gone with this manager: a task resumed after a callback removed the manager stops there.
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
};

}  // namespace bv::fw
