/*
 * Turns asset requests into loaded packages and loaded objects, and counts the takes so that
 * unloading can give them back. An asynchronous request is queued under its package in
 * m_LoadRequests; whoever creates the entry also runs the task that loads the dependencies, then
 * the package, then serves the queue in order. Synchronous calls go through the same steps without
 * waiting and share the same maps of packages and assets. Names are resolved against the
 * manifest's package list, so Init has to fill that list before ordinary packages can be found.
 * Unloading lowers the counts of the package and of the dependencies recorded at load time.
 */
#include "framework/resources/ResourceManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_set>

#include "engine/content/TextAsset.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/content/PackageReader.h"
#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CipherKeys.h"
#include "framework/update/UpdateManager.h"

namespace bv::fw {

ResourceManager* App::resourceManager() { return Instance().GetManager<ResourceManager>("ResourceManager"); }

namespace {

constexpr std::string_view kExtName = ".unity3d";

// "ui/login.unity3d" gives "login.unity3d"; a path without a slash comes back whole, and one that
// ends in a slash gives an empty string.
std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 sequences,
// pass through as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: the subtraction is unsigned, so for a string shorter than the
    // suffix it would wrap and substr would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The engine names a package after the last segment of its location.
std::string EngineName(const std::string& abName) { return LastSegment(abName); }

bool IsEncryptAll() { return AppConst::EncryptMode == AppConst::BundleEncryptMode::EncryptAll; }

// Callbacks belong to other subsystems; one that throws must not kill the task that still owns
// the m_LoadRequests entry, or every later request for that package would queue for good.
template <class F, class... Args>
void SafeCall(const F& fn, Args&&... args) {
    // An empty callback is allowed and means nothing to do; calling an empty std::function would
    // throw and be logged as an error.
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (...) {
        Debugger::LogException(std::current_exception());
    }
}

}  // namespace

namespace {

// The update checks a remote index against its manifest; reading a manifest package is ours.
std::optional<std::vector<std::string>> ReadManifestNames(const std::vector<uint8_t>& bytes, const std::string& name) {
    // A std::exception from the stream, the package or the JSON ends as a log line and an empty
    // optional, so the caller can tell an unreadable manifest from one that lists no packages.
    try {
        std::unique_ptr<Stream> memory = std::make_unique<MemoryStream>(bytes, false);
        std::shared_ptr<Stream> stream;
        if (IsEncryptAll()) {
            // The salt is derived from the package name, as in OpenCipherStream, so the name
            // passed in has to be the package's own and not a temporary file name.
            auto salt = CABStream::PackageSalt(ResourceManager::S(), name);
            stream = std::make_shared<CABStream>(std::move(memory), ResourceManager::K(), salt);
        } else {
            stream = std::move(memory);
        }
        auto reader = PackageReader::Open(std::move(stream));
        // raw owns the bytes that the string_view below points into, so it has to stay alive until
        // FromJson returns.
        auto raw = reader->ReadEntry(AssetBundleManifest::kAssetName);
        auto manifest =
            AssetBundleManifest::FromJson(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
        return manifest->GetAllAssetBundles();
    } catch (const std::exception& e) {
        Debugger::LogError("Cannot read the manifest package " + name + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace

// The reader is a free function that needs only the static keys, so it stays callable after this
// manager is gone.
ResourceManager::ResourceManager() { UpdateManager::SetManifestReader(&ReadManifestNames); }

ResourceManager::~ResourceManager() = default;

const std::string& ResourceManager::K() { return GetCipherKeys().passPhrase; }
const std::string& ResourceManager::S() { return GetCipherKeys().saltPrefix; }

// Tasks are started on this component, so a missing or inactive game object means the work is
// dropped with a log line. Callers return at once in that case, and their callbacks do not run.
bool ResourceManager::CanRunTasks(const std::string& what) const {
    if (gameObject() && gameObject()->activeInHierarchy()) return true;
    Debugger::LogError("ResourceManager is not active, dropped: " + what);
    return false;
}

// Until Init has set the base location, this works out the same choice afresh, so loads made
// earlier look in the same place.
std::string ResourceManager::BaseLocation() const {
    if (!m_BaseDownloadingURL.empty()) return m_BaseDownloadingURL;
    return IsEncryptAll() ? Util::UpdatePathWWW() : Util::AppContentPathWWW();
}

// Loads the manifest as an ordinary asset through LoadAsset. initOK runs only when a manifest
// arrived; on any failure it is not called, and the earlier manifest and package list stay in
// place.
void ResourceManager::Init(const std::string& manifestName, Action initOK) {
    m_BaseDownloadingURL = IsEncryptAll() ? Util::UpdatePathWWW() : Util::AppContentPathWWW();
    Debugger::LogDebug("BundlePath>>" + m_BaseDownloadingURL);
    LoadAsset(manifestName, {AssetBundleManifest::kAssetName}, TypeOf<AssetBundleManifest>(),
              [this, initOK = std::move(initOK)](const Objects& results) {
                  if (results.empty()) return;
                  auto manifest = std::dynamic_pointer_cast<AssetBundleManifest>(results.front());
                  // NOTE: a package without its manifest asset counts as a manifest that failed to load.
                  if (!manifest) return;
                  // Both members are set before initOK runs, because that callback may start loads
                  // that need the package list and the dependencies.
                  m_AssetBundleManifest = manifest;
                  m_AllManifest = manifest->GetAllAssetBundles();
                  if (initOK) initOK();
              });
}

// Finds the full package name for a loose one. "Login" becomes "login.unity3d" and matches the
// entry "ui/login.unity3d". The entries themselves are not lowered, so one with capitals in its
// last segment does not match, and when two directories hold the same file name the first entry
// wins.
std::optional<std::string> ResourceManager::Resolve(const std::string& assetName, bool logMissing) const {
    // The manifest package has to resolve while m_AllManifest is still empty, since that list
    // comes out of it.
    if (assetName == AssetBundleManifest::kPackageName) return assetName;
    std::string name = assetName;
    if (name.find('/') != std::string::npos) {
        try {
            // If this throws, the name keeps its slash; the last segment of an entry has none, so
            // the lookup then finds nothing.
            name = Util::GetFileBundleName(name);
        } catch (const std::exception&) {
            // Falls through to the lookup, which reports the name.
        }
    }
    // Lowering comes before the extension test, so "Login.Unity3D" is recognised and does not end
    // up with the extension twice.
    name = Lower(std::move(name));
    if (!EndsWith(name, kExtName)) name += kExtName;
    for (const auto& entry : m_AllManifest)
        if (LastSegment(entry) == name) return entry;
    if (logMissing) Debugger::LogError("No AssetBundle Named:>>" + name);
    return std::nullopt;
}

std::optional<std::string> ResourceManager::GetRealAssetBundlePath(const std::string& assetName) const {
    return Resolve(assetName, true);
}

// Without an update manager nothing counts as updated, and LocationOf falls back to the base
// location.
bool ResourceManager::IsUpdated(const std::string& abName) const {
    UpdateManager* update = App::updateManager();
    return update && update->IsUpdatedAsset(abName);
}

Hash128 ResourceManager::GetBundleHash(const std::string& abName) const {
    UpdateManager* update = App::updateManager();
    auto hash = update ? update->GetAssetHash(abName) : std::nullopt;
    return Hash128::Parse(hash.value_or(""));
}

// Splits at the last slash before the first dot, so the asset part may hold slashes of its own:
// "ui/login/icon.png" gives "ui/login" and "icon.png", while "ui/v1.2/icon.png" gives "ui" and
// "v1.2/icon.png". Returns false and leaves the outputs alone when there is no dot, the dot comes
// first, or no slash precedes it.
bool ResourceManager::SplitAssetPath(const std::string& path, std::string& key, std::string& asset) {
    auto dot = path.find('.');
    if (dot == std::string::npos || dot == 0) return false;
    auto slash = path.rfind('/', dot - 1);
    if (slash == std::string::npos) return false;
    key = path.substr(0, slash);
    asset = path.substr(slash + 1);
    return true;
}

bool ResourceManager::IsManifestType(const AssetType& type) {
    return type.name == TypeOf<AssetBundleManifest>().name;
}

// An empty result means either that the path does not split or that no package matches.
// ReleaseAssetBundle passes false for logMissing, as it scans many cached paths and a miss there
// is no error.
std::optional<std::string> ResourceManager::PackageOfPath(const std::string& assetPath, bool logMissing) const {
    std::string key, asset;
    if (!SplitAssetPath(assetPath, key, asset)) return std::nullopt;
    return Resolve(key, logMissing);
}

// Undoes the package + "/" + asset form of the m_LoadedAsset keys. The longest package name that
// is a prefix wins: for "ui/login.unity3d/icons/a.png", "ui/login.unity3d" beats a package called
// "ui".
std::optional<std::string> ResourceManager::PackageOfAssetKey(const std::string& key) const {
    // An asset name may hold "/" and "." itself, so the key is matched against the package names.
    const std::string* best = nullptr;
    auto consider = [&](const std::string& name) {
        // The slash test makes the prefix end at a segment: "ui/a" is not taken for the package of
        // "ui/ab/x.png".
        if (key.size() > name.size() && key.compare(0, name.size(), name) == 0 && key[name.size()] == '/' &&
            (!best || name.size() > best->size()))
            best = &name;
    };
    // consider keeps the address of its argument, so this name needs storage that outlives the
    // call; a temporary string would leave best dangling.
    static const std::string manifestName = AssetBundleManifest::kPackageName;
    consider(manifestName);
    for (const auto& entry : m_AllManifest) consider(entry);
    if (best) return *best;
    // No package name is a prefix, so the key is tried as a loose name, and a miss is logged.
    return GetRealAssetBundlePath(key);
}

// The manifest package is loaded without dependencies, and so is anything loaded before the
// manifest is in place; such a load leaves no entry in m_Dependencies.
std::vector<std::string> ResourceManager::DependenciesOf(const std::string& abName, const AssetType& type) const {
    if (IsManifestType(type) || !m_AssetBundleManifest) return {};
    return m_AssetBundleManifest->GetAllDependencies(abName);
}

// The encrypted branches of OpenSync and OpenAsync bypass this and read from the update path
// through OpenCipherStream.
std::string ResourceManager::LocationOf(const std::string& abName) const {
    if (IsUpdated(abName)) {
        return abName == AssetBundleManifest::kPackageName ? Util::UpdatePath() + abName : Util::UpdatePathWWW() + abName;
    }
    return BaseLocation() + abName;
}

// Nothing is caught here: OpenSync and OpenAsync turn a std::exception into a log line and a null
// result.
std::shared_ptr<Stream> ResourceManager::OpenCipherStream(const std::string& abName) const {
    auto file = FileStream::OpenRead(Util::UpdatePath() + abName);
    auto salt = CABStream::PackageSalt(S(), abName);
    return std::make_shared<CABStream>(std::move(file), K(), salt);
}

// Does not look whether the engine already has the package; the caller asks GetLoadedAssetBundle
// of the service first. Null stands for a refused name as well as for a failed open.
std::shared_ptr<AssetBundle> ResourceManager::OpenSync(const std::string& abName) {
    // NOTE: package names come from downloaded content; they must not leave the package directories.
    if (!UpdateManager::IsSafeAssetName(abName)) {
        Debugger::LogError("Refused package name: " + abName);
        return nullptr;
    }
    // Counted before the open, so failed opens are included and refused names are not.
    ++m_PackageLoadsStarted;
    auto& service = AssetBundleService::Current();
    if (!IsEncryptAll()) return service.LoadFromFile(LocationOf(abName));
    try {
        // The package keeps the stream for its later asset reads; this reference goes here.
        return service.LoadFromStream(OpenCipherStream(abName), EngineName(abName));
    } catch (const std::exception& e) {
        Debugger::LogError("Unable to open AssetBundle '" + Util::UpdatePath() + abName + "': " + e.what());
        return nullptr;
    }
}

// Null means that no engine load was started. A request that did start may still finish without a
// package, so the caller has to check both.
std::shared_ptr<AssetBundleCreateRequest> ResourceManager::OpenAsync(const std::string& abName) {
    if (!UpdateManager::IsSafeAssetName(abName)) {
        Debugger::LogError("Refused package name: " + abName);
        return nullptr;
    }
    ++m_PackageLoadsStarted;
    auto& service = AssetBundleService::Current();
    if (!IsEncryptAll()) return service.LoadFromFileAsync(LocationOf(abName), 0, GetBundleHash(abName).ToString());
    try {
        return service.LoadFromStreamAsync(OpenCipherStream(abName), EngineName(abName));
    } catch (const std::exception& e) {
        Debugger::LogError("Unable to open AssetBundle '" + Util::UpdatePath() + abName + "': " + e.what());
        return nullptr;
    }
}

// An existing record keeps its bundle and its count. A new one starts at 0, because the count is
// raised by those who take assets from the package, not by loading it. False is returned for a
// null bundle only.
bool ResourceManager::Hold(const std::string& abName, std::shared_ptr<AssetBundle> bundle) {
    if (!bundle) return false;
    m_LoadedAssetBundles.try_emplace(abName, AssetBundleInfo{std::move(bundle), 0});
    return true;
}

// Null also when the package is held but one of its recorded dependencies is not, which sends
// callers through the load again to fetch the missing one. Only the package's own list is checked,
// not the lists of its dependencies. The pointer leads into the map and is dead once the record is
// erased.
ResourceManager::AssetBundleInfo* ResourceManager::GetLoadedAssetBundle(const std::string& abName) {
    auto it = m_LoadedAssetBundles.find(abName);
    if (it == m_LoadedAssetBundles.end()) return nullptr;
    if (auto deps = m_Dependencies.find(abName); deps != m_Dependencies.end())
        for (const auto& dep : deps->second)
            if (!m_LoadedAssetBundles.count(dep)) return nullptr;
    return &it->second;
}

// Loads the dependencies first, then the package, and returns nothing: callers look at
// GetLoadedAssetBundle afterwards. chain names the packages whose loads led here. If A needs B and
// B needs A, loading A starts B with chain {A}; B skips A and opens, then A opens. scope carries
// the failures and the frame state through the nested loads.
Task ResourceManager::OnLoadAssetBundle(std::string abName, AssetType type, LoadedHook loaded,
                                        std::shared_ptr<LoadScope> scope, std::vector<std::string> chain) {
    // m_Life is a member, so this weak pointer expires with the manager without keeping it alive.
    std::weak_ptr<int> life = m_Life;
    if (!scope) scope = std::make_shared<LoadScope>();
    // A plain pointer is enough, since the scope it leads into is held by this coroutine for as
    // long as it runs.
    FailedSet* failed = &scope->failed;
    Debugger::LogDebug("AsyncDownload:" + BaseLocation() + abName);
    auto deps = DependenciesOf(abName, type);
    if (!deps.empty()) {
        m_Dependencies.try_emplace(abName, deps);
        for (const auto& dep : deps) {
            if (auto held = m_LoadedAssetBundles.find(dep); held != m_LoadedAssetBundles.end()) {
                ++held->second.m_ReferencedCount;
                continue;
            }
            // A dependency in the chain of loads that led here is a cycle in the manifest.
            if (std::find(chain.begin(), chain.end(), dep) != chain.end()) continue;
            if (failed->count(dep)) continue;  // failed earlier in this load: logged once
            // NOTE: also when another request's task is loading it: the nested load joins that
            // engine load through m_InFlight, so neither task waits on the other, and this
            // package's requests do not fail for a dependency that was not held yet.
            std::vector<std::string> inner = chain;
            // The chain is copied for each nested load, so a package sees its ancestors only and
            // not the siblings loaded before it.
            inner.push_back(abName);
            co_await OnLoadAssetBundle(dep, type, loaded, scope, std::move(inner));
            if (life.expired()) co_return;  // a callback removed this manager
        }
    }

    auto& service = AssetBundleService::Current();
    // The engine is asked first, because a synchronous caller may have opened this package while
    // the task waited for the dependencies.
    std::shared_ptr<AssetBundle> bundle = service.GetLoadedAssetBundle(EngineName(abName));
    if (bundle) {
        Debugger::LogDebug("AsyncUseLoaded:" + abName);
    } else {
        std::shared_ptr<AssetBundleCreateRequest> request;
        // Two tasks may need the same package, for instance as a shared dependency. The second
        // waits on the first one's request, so the package is opened once.
        if (auto flight = m_InFlight.find(abName); flight != m_InFlight.end()) {
            request = flight->second;
        } else if ((request = OpenAsync(abName))) {
            m_InFlight[abName] = request;
        }
        if (request) {
            co_await AwaitEngine(request, scope);
            if (life.expired()) co_return;
            // Another task sharing the request may have resumed first and removed the entry, and a
            // newer load may have taken its place; only the entry for this very request is erased.
            if (auto flight = m_InFlight.find(abName); flight != m_InFlight.end() && flight->second == request)
                m_InFlight.erase(flight);
        }
        // Asked again after the wait, as a synchronous load may have opened the package meanwhile.
        // If the engine's bundle is not the one from the request, or no request was started, the
        // engine's bundle is used.
        auto loadedNow = service.GetLoadedAssetBundle(EngineName(abName));
        if (loadedNow && (!request || loadedNow != request->assetBundle())) {
            Debugger::LogDebug("AsyncUseLoaded:" + abName);
            bundle = loadedNow;
        } else {
            Debugger::LogDebug("    :" + abName);
            bundle = request ? request->assetBundle() : nullptr;
        }
    }
    // Has to be worked out before Hold, which adds the record. Of several tasks that shared one
    // request, the first to get here sees the package as new, so the hook is called once.
    bool isNew = bundle && !m_LoadedAssetBundles.count(abName);
    if (!Hold(abName, bundle)) {
        failed->insert(abName);
        Debugger::LogError("AsyncUseLoaded Failed:" + abName);
        ReportDamaged(abName, nullptr);
    } else if (isNew) {
        // The hook may remove the manager. Nothing after it touches a member, and the callers
        // check life when they resume.
        SafeCall(loaded, abName);
    }
}

void ResourceManager::ReportDamaged(const std::string& abName, const std::shared_ptr<AssetBundle>& bundle) {
    // A null bundle means the package did not open at all and goes on to be reported. One that
    // opened but lacks an asset is reported only if it says it is damaged, since the asset name
    // may simply be wrong.
    if (bundle && !bundle->isDamaged()) return;
    // Only a file the update put there can be repaired; shipped packages are as they shipped.
    if (!IsEncryptAll() && !IsUpdated(abName)) return;
    if (UpdateManager* update = App::updateManager()) update->ReportDamaged(abName);
}

// Synchronous counterpart of OnLoadAssetBundle, by recursion. True says only that the package
// itself is held: if a dependency failed, GetLoadedAssetBundle still gives null, so callers ask
// that instead. failed is shared by the whole call tree.
bool ResourceManager::LoadAssetBundleSyncInternal(const std::string& abName, const AssetType& type, FailedSet& failed,
                                                  std::vector<std::string>* chain) {
    Debugger::LogDebug("SyncDownload:" + BaseLocation() + abName);
    auto deps = DependenciesOf(abName, type);
    if (!deps.empty()) {
        m_Dependencies[abName] = deps;
        for (const auto& dep : deps) {
            if (auto held = m_LoadedAssetBundles.find(dep); held != m_LoadedAssetBundles.end()) {
                ++held->second.m_ReferencedCount;
                continue;
            }
            std::vector<std::string> local;
            // The outermost call has no chain and uses an empty local one. Nested calls share that
            // single vector, so each push needs its pop.
            std::vector<std::string>& path = chain ? *chain : local;
            if (std::find(path.begin(), path.end(), dep) != path.end()) continue;  // a cycle
            // NOTE: a package that failed once in this load is not tried again: a chain of N
            // missing packages would otherwise cost 2^(N+1) - 1 opens and as many errors.
            if (failed.count(dep)) continue;
            // NOTE: also when an asynchronous request is loading it: a synchronous caller cannot
            // wait, and that task takes the package over from the engine when its load returns.
            path.push_back(abName);
            LoadAssetBundleSyncInternal(dep, type, failed, &path);
            // Without this, a finished package would still look like an ancestor, and a later
            // sibling that needs it could be taken for a cycle.
            path.pop_back();
        }
    }
    auto& service = AssetBundleService::Current();
    // The engine may have the package from an asynchronous load whose task has not resumed yet;
    // that bundle is taken over instead of being opened twice.
    std::shared_ptr<AssetBundle> bundle = service.GetLoadedAssetBundle(EngineName(abName));
    if (bundle) {
        Debugger::LogDebug("SyncUseLoaded:" + abName);
    } else if ((bundle = OpenSync(abName))) {
        Debugger::LogDebug("SyncLoaded:" + abName);
    }
    if (!Hold(abName, bundle)) {
        failed.insert(abName);
        Debugger::LogError("SyncUseLoaded Failed:" + abName);
        ReportDamaged(abName, nullptr);
        return false;
    }
    return true;
}

// A null asset is stored too. Later requests for the key then get null from TakeLoadedAsset
// without asking the engine again, until the entry is erased.
std::shared_ptr<Object> ResourceManager::StoreAsset(const std::string& key, const std::string& assetName,
                                                    std::shared_ptr<Object> asset) {
    if (!asset) Debugger::LogError("Resource Do not Exist!! => " + assetName);
    auto [it, inserted] = m_LoadedAsset.try_emplace(key, AssetInfo{1, asset});
    // Stored by another load meanwhile: this take still counts.
    if (!inserted) ++it->second.m_ReferencedCount;
    return asset;
}

// The key must be in m_LoadedAsset, as the iterator is used unchecked; both callers test for it
// just before.
std::shared_ptr<Object> ResourceManager::TakeLoadedAsset(const std::string& key) {
    auto it = m_LoadedAsset.find(key);
    ++it->second.m_ReferencedCount;
    return it->second.m_Asset;
}

// Neither callback runs when the name does not resolve, the manager is inactive or the package
// fails to load. A caller that has to learn of failure cannot rely on them.
void ResourceManager::LoadAsset(const std::string& assetName, std::vector<std::string> assetNames,
                                const AssetType& type, AssetsCallback action, AssetsCallback func) {
    auto abName = GetRealAssetBundlePath(assetName);
    if (!abName) return;
    LoadAssetRequest request{type, std::move(assetNames), std::move(func), std::move(action)};
    // An entry means that a task is already at work on this package and will reach the new request
    // in its turn.
    if (auto it = m_LoadRequests.find(*abName); it != m_LoadRequests.end()) {
        it->second.push_back(std::move(request));
        return;
    }
    // Checked before the entry is made: an entry without a task would let later requests queue
    // with nobody to serve them.
    if (!CanRunTasks("LoadAsset " + *abName)) return;
    // The request goes in before the task starts, because OnLoadAsset takes the load type from the
    // first queued request.
    m_LoadRequests[*abName].push_back(std::move(request));
    StartTask(this, OnLoadAsset(*abName, {}));
}

// Gets an engine request finished in as few frames as the budget allows. The first wait of a scope
// moves the work to the end of the frame; after that, an unfinished request is completed on the
// spot while time is left, and otherwise the task waits for the engine. The shared pointers are
// taken by value so that they live across the waits.
template <class Request>
Task ResourceManager::AwaitEngine(std::shared_ptr<Request> request, std::shared_ptr<LoadScope> scope) {
    if (!scope->inStep) {
        co_await EndOfFrame{};
        scope->inStep = true;
    }
    if (!request->isDone() && WithinFrameBudget()) {
        auto start = std::chrono::steady_clock::now();
        AssetBundleService::Current().CompleteNow(request);
        // The sum is a member, so all tasks that load in the same frame draw on one budget.
        m_SpentThisFrame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (!request->isDone()) co_await request;
}

// The test comes before the work, so one load may overshoot. With a budget of 5 ms, a load of 4 ms
// leaves room for another; if that takes 10 ms, the total of 14 ms blocks more until the frame
// count changes. A budget of 0 turns immediate completion off.
bool ResourceManager::WithinFrameBudget() {
    if (m_BudgetFrame != Time::frameCount()) {
        m_BudgetFrame = Time::frameCount();
        m_SpentThisFrame = 0;
    }
    return m_SpentThisFrame < m_FrameBudgetSeconds;
}

// Serves the whole queue of one package, whose m_LoadRequests entry the caller must have made. The
// entry may be empty, as for a preload: the package is then loaded and held without its count
// being raised.
Task ResourceManager::OnLoadAsset(std::string abName, LoadedHook loaded, std::shared_ptr<LoadScope> scope) {
    // NOTE: callbacks may remove this manager (a script's RemoveManager); after each one the task
    // looks whether it still exists before it touches a member.
    std::weak_ptr<int> life = m_Life;
    if (!scope) scope = std::make_shared<LoadScope>();
    if (!GetLoadedAssetBundle(abName)) {
        // The type matters here only for telling a manifest load, which has no dependencies, from
        // the rest; an empty queue counts as an ordinary load.
        AssetType type = TypeOf<ObjectTemplate>();
        if (auto it = m_LoadRequests.find(abName); it != m_LoadRequests.end() && !it->second.empty())
            type = it->second.front().assetType;
        co_await OnLoadAssetBundle(abName, type, loaded, scope);
        if (life.expired()) co_return;
    }
    if (!GetLoadedAssetBundle(abName)) {
        // The queued requests go without their callbacks being called. With the entry removed, a
        // later request starts a new attempt.
        m_LoadRequests.erase(abName);
        Debugger::LogError("OnLoadAssetError--->>>" + abName);
        co_return;
    }
    auto& service = AssetBundleService::Current();
    for (size_t i = 0;; ++i) {
        // Re-read each time: callbacks may append requests, which this task then serves.
        auto list = m_LoadRequests.find(abName);
        if (list == m_LoadRequests.end() || i >= list->second.size()) break;
        // Moved out of the list, because a callback that appends may reallocate it and leave a
        // reference dangling. The emptied slot stays, so the index still counts correctly.
        LoadAssetRequest request = std::move(list->second[i]);
        Objects results;
        results.reserve(request.assetNames.size());
        for (const auto& assetName : request.assetNames) {
            // UnloadAsset expects this same form, for example "ui/login.unity3d/icon.png", and
            // PackageOfAssetKey takes it apart again.
            std::string key = abName + "/" + assetName;
            if (m_LoadedAsset.count(key)) {
                results.push_back(TakeLoadedAsset(key));
                continue;
            }
            std::shared_ptr<Object> asset;
            // NOTE: the m_LoadRequests entry keeps the package held while this task waits.
            if (auto* info = GetLoadedAssetBundle(abName)) {
                // This copy keeps the bundle alive through the wait, when info may no longer be
                // valid.
                std::shared_ptr<AssetBundle> bundle = info->m_AssetBundle;
                auto op = service.LoadAssetAsync(bundle, assetName, request.assetType);
                co_await AwaitEngine(op, scope);
                if (life.expired()) co_return;
                asset = op->asset();
                if (!asset) ReportDamaged(abName, bundle);
            }
            // One result is added for each name, null if it failed, so positions in results match
            // those in request.assetNames.
            results.push_back(StoreAsset(key, assetName, std::move(asset)));
        }
        // One count for each request served, however many assets it named. It is raised before the
        // callbacks, so an unload made inside one finds it already there.
        if (auto held = m_LoadedAssetBundles.find(abName); held != m_LoadedAssetBundles.end())
            ++held->second.m_ReferencedCount;
        SafeCall(request.sharpFunc, results);
        if (life.expired()) co_return;
        SafeCall(request.luaFunc, results);
        if (life.expired()) co_return;
    }
    // There is no wait between the loop finding the list exhausted and this line, so no request
    // can slip in and be lost. Preloads waiting on the entry go on once it is gone.
    m_LoadRequests.erase(abName);
}

// For a cached path func runs inside this call and no count is raised; otherwise it runs later
// from the loading task. A path that does not split returns without calling func.
void ResourceManager::LoadResource(const std::string& assetPath, const AssetType& type,
                                   std::function<void(std::shared_ptr<Object>)> func) {
    if (auto cached = m_LoadedUObjects.find(assetPath); cached != m_LoadedUObjects.end()) {
        // Cast again on each use, as the path may have been loaded under another type; the result
        // may then be null.
        if (func) func(cached->second ? type.cast(cached->second) : nullptr);
        return;
    }
    std::string key, assetName;
    if (!SplitAssetPath(assetPath, key, assetName)) return;
    LoadAsset(key, {assetName}, type, [this, assetPath, type, func = std::move(func)](const Objects& results) {
        std::shared_ptr<Object> asset = !results.empty() && results.front() ? type.cast(results.front()) : nullptr;
        // Only assets that loaded and have the right type are remembered by path, so a failed path
        // goes through LoadAsset again next time.
        if (asset) m_LoadedUObjects.try_emplace(assetPath, asset);
        if (func) func(asset);
    });
}

// Does not wait for an asynchronous load of the same asset. Null covers a path that does not
// split, a package that cannot be loaded, a missing asset and one of another type.
std::shared_ptr<Object> ResourceManager::LoadResourceSync(const std::string& assetPath, const AssetType& type) {
    if (auto cached = m_LoadedUObjects.find(assetPath); cached != m_LoadedUObjects.end())
        return cached->second ? type.cast(cached->second) : nullptr;
    std::string key, assetName;
    if (!SplitAssetPath(assetPath, key, assetName)) return nullptr;
    Objects results = LoadAssetSync(key, {assetName}, type);
    std::shared_ptr<Object> asset = !results.empty() && results.front() ? type.cast(results.front()) : nullptr;
    if (asset) m_LoadedUObjects.try_emplace(assetPath, asset);
    return asset;
}

// An empty list means the package could not be resolved or loaded. Otherwise there is one entry
// for each name, in order, with null for an asset that was not found.
ResourceManager::Objects ResourceManager::LoadAssetSync(const std::string& assetName,
                                                        const std::vector<std::string>& assetNames,
                                                        const AssetType& type) {
    auto abName = GetRealAssetBundlePath(assetName);
    if (!abName) return {};
    if (!GetLoadedAssetBundle(*abName)) {
        // The set lasts for this call only, so a package that failed now is tried again by the
        // next one.
        FailedSet failed;
        LoadAssetBundleSyncInternal(*abName, type, failed);
    }
    // NOTE: m_LoadRequests is left alone on failure: an entry belongs to the task serving it.
    AssetBundleInfo* info = GetLoadedAssetBundle(*abName);
    if (!info) return {};
    std::shared_ptr<AssetBundle> bundle = info->m_AssetBundle;
    auto& service = AssetBundleService::Current();
    Objects results;
    results.reserve(assetNames.size());
    for (const auto& name : assetNames) {
        std::string key = *abName + "/" + name;
        if (m_LoadedAsset.count(key)) {
            results.push_back(TakeLoadedAsset(key));
            continue;
        }
        auto asset = service.LoadAsset(*bundle, name, type);
        if (!asset) ReportDamaged(*abName, bundle);
        results.push_back(StoreAsset(key, name, std::move(asset)));
    }
    // One count for the whole call, as for one served asynchronous request.
    if (auto held = m_LoadedAssetBundles.find(*abName); held != m_LoadedAssetBundles.end())
        ++held->second.m_ReferencedCount;
    return results;
}

// Takes the full package name and does not resolve loose ones. The count is not raised. Null also
// when the package opened but a dependency did not.
std::shared_ptr<AssetBundle> ResourceManager::LoadAssetBundleSync(const std::string& abName, const AssetType& type) {
    if (auto* info = GetLoadedAssetBundle(abName)) return info->m_AssetBundle;
    FailedSet failed;
    LoadAssetBundleSyncInternal(abName, type, failed);
    if (auto* info = GetLoadedAssetBundle(abName)) return info->m_AssetBundle;
    return nullptr;
}

// An asset that exists but is empty gives an empty vector, not nullopt, so the two cases can be
// told apart.
std::optional<std::vector<uint8_t>> ResourceManager::LoadBytesSyncLua(const std::string& assetPath) {
    auto text = LoadResourceSync<TextAsset>(assetPath);
    if (!text) return std::nullopt;
    return text->bytes();
}

std::optional<std::string> ResourceManager::LoadStringSyncLua(const std::string& assetPath) {
    auto text = LoadResourceSync<TextAsset>(assetPath);
    if (!text) return std::nullopt;
    return text->text();
}

void ResourceManager::GetNeedLoadAbs(const std::string& abNameMatch, std::vector<std::string>& needLoadAbs) const {
    if (!abNameMatch.empty() && abNameMatch.back() == '*') {
        std::string prefix;
        for (char c : abNameMatch)
            if (c != '*') prefix += c;
        for (const auto& entry : m_AllManifest)
            if (entry.compare(0, prefix.size(), prefix) == 0) needLoadAbs.push_back(entry);
        return;
    }
    for (const auto& entry : m_AllManifest)
        if (entry == abNameMatch) needLoadAbs.push_back(entry);
}

void ResourceManager::LoadAssetBundlePrev(const std::string& abNameMatch, LoadAssetBundleProgress call) {
    std::vector<std::string> names;
    GetNeedLoadAbs(abNameMatch, names);
    if (!CanRunTasks("LoadAssetBundlePrev " + abNameMatch)) return;
    StartTask(this, OnLoadAssetBundlePrev(std::move(names), std::move(call), true));
}

// Differs from LoadAssetBundlePrev in what is reported: here the callback hears of packages as
// they load, not of each match. The handle is an empty one if the manager is inactive.
TaskHandle ResourceManager::LoadAssetBundlePrevAsync(const std::string& abNameMatch, LoadAssetBundleProgress call) {
    std::vector<std::string> names;
    GetNeedLoadAbs(abNameMatch, names);
    if (!CanRunTasks("LoadAssetBundlePrev " + abNameMatch)) return {};
    return StartTask(this, OnLoadAssetBundlePrev(std::move(names), std::move(call), false));
}

// names is loaded strictly one after another. With everyMatch the callback gets a fixed number of
// calls; without it, the progress follows the packages loaded by this task.
Task ResourceManager::OnLoadAssetBundlePrev(std::vector<std::string> names, LoadAssetBundleProgress call,
                                            bool everyMatch) {
    std::weak_ptr<int> life = m_Life;
    if (everyMatch) {
        // Scripts: (i + 1, matches, name) once per match, whatever the load came to.
        const int total = int(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string name = names[i];
            if (m_LoadRequests.count(name)) {
                WaitWhile loading(Named, [this, name] { return m_LoadRequests.count(name) != 0; });
                co_await std::move(loading);
            } else if (!GetLoadedAssetBundle(name)) {
                m_LoadRequests[name];
                co_await OnLoadAsset(name, {});
            }
            if (life.expired()) co_return;
            SafeCall(call, int(i) + 1, total, name);
            if (life.expired()) co_return;
        }
        co_return;
    }
    // Every package this preload is expected to load, dependencies first: the progress counts
    // them, and a package already held produces no call.
    const AssetType type = TypeOf<ObjectTemplate>();
    std::vector<std::string> toLoad;
    std::unordered_set<std::string> pending;
    // Adds a package once, and only if it is not held. If A and B both need C and none is held,
    // toLoad becomes C, A, B and the total is 3.
    auto expect = [&](const std::string& name) {
        if (!m_LoadedAssetBundles.count(name) && pending.insert(name).second) toLoad.push_back(name);
    };
    for (const auto& name : names) {
        for (const auto& dep : DependenciesOf(name, type)) expect(dep);
        expect(name);
    }
    const int total = int(toLoad.size());
    // The hook is copied from task to task, so its counter and its set are shared by pointer;
    // plain captures would count separately in each copy.
    auto done = std::make_shared<int>(0);
    auto reported = std::make_shared<std::unordered_set<std::string>>(std::move(pending));
    LoadedHook hook = [done, reported, total, call](const std::string& abName) {
        // A package outside the expected set, or one already reported, makes no call, so the count
        // cannot pass the total. It may stop short of it when a package fails or another task
        // loads it.
        if (!reported->erase(abName)) return;
        ++*done;
        if (call) call(*done, total, abName);
    };
    for (const auto& name : names) {
        if (m_LoadRequests.count(name)) {
            // Another task is loading it; its requests are not this preload's to serve.
            WaitWhile loading(Named, [this, name] { return m_LoadRequests.count(name) != 0; });
            co_await std::move(loading);
            continue;
        }
        if (GetLoadedAssetBundle(name)) continue;
        // An empty entry: requests made meanwhile join this load.
        m_LoadRequests[name];
        // The boot waits for this task, so its loads may finish in this very step.
        auto scope = std::make_shared<LoadScope>();
        // AwaitEngine then skips its end-of-frame wait. The scope is new for each name, so a
        // dependency that failed for one is tried again for the next.
        scope->inStep = true;
        co_await OnLoadAsset(name, hook, scope);
        if (life.expired()) co_return;
    }
}

// Gives back one count and unloads when none is left and no task is serving the package. A package
// that was only preloaded stands at 0, so a single release takes it to -1 and unloads it.
void ResourceManager::ReleaseAssetBundle(const std::string& abName, bool isThorough) {
    // NOTE: the record itself, not GetLoadedAssetBundle: dependencies are released first-listed
    // first, and a package whose dependency went before it could otherwise never be released.
    auto held = m_LoadedAssetBundles.find(abName);
    if (held == m_LoadedAssetBundles.end()) return;
    AssetBundleInfo* info = &held->second;
    if (--info->m_ReferencedCount > 0 || m_LoadRequests.count(abName)) return;
    std::shared_ptr<AssetBundle> bundle = info->m_AssetBundle;
    AssetBundleService::Current().Unload(*bundle, isThorough);
    m_LoadedAssetBundles.erase(abName);
    // The path cache is cleared on either kind of unload. Entries in m_LoadedAsset stay after one
    // that is not thorough, since their objects live on and can still be handed out.
    std::erase_if(m_LoadedUObjects, [&](const auto& entry) { return PackageOfPath(entry.first, false) == abName; });
    if (isThorough) {
        // NOTE: the package destroyed these objects; handing them out again would give dead assets.
        std::string prefix = abName + "/";
        std::erase_if(m_LoadedAsset, [&](const auto& entry) { return entry.first.compare(0, prefix.size(), prefix) == 0; });
    }
    Debugger::LogDebug(abName + " has been unloaded successfully");
}

// Gives back one count of the package and one of each recorded dependency. It goes one level deep:
// the lists of the dependencies themselves are not followed.
void ResourceManager::UnloadAssetBundle(const std::string& assetName, bool isThorough) {
    auto abName = GetRealAssetBundlePath(assetName);
    if (!abName) return;
    auto& service = AssetBundleService::Current();
    Debugger::LogDebug(std::to_string(service.GetAllLoadedAssetBundles().size()) +
                       " assetbundle(s) in memory before unloading " + *abName);
    ReleaseAssetBundle(*abName, isThorough);
    if (auto deps = m_Dependencies.find(*abName); deps != m_Dependencies.end()) {
        // Moved out first, because the erase below destroys the stored list.
        std::vector<std::string> list = std::move(deps->second);
        m_Dependencies.erase(deps);
        for (const auto& dep : list) ReleaseAssetBundle(dep, isThorough);
    }
    Debugger::LogDebug(std::to_string(service.GetAllLoadedAssetBundles().size()) +
                       " assetbundle(s) in memory after unloading " + *abName);
}

// assetName is the full m_LoadedAsset key, package name included. The package is touched only when
// the asset's own count runs out.
void ResourceManager::UnloadAsset(const std::string& assetName, bool isThorough) {
    auto it = m_LoadedAsset.find(assetName);
    if (it == m_LoadedAsset.end()) return;
    if (--it->second.m_ReferencedCount > 0) return;
    // Keeps the count from drifting below zero: an entry that stays at 0 is not pushed to -1 by
    // another unload, so the next take brings it to 1 as expected.
    it->second.m_ReferencedCount = 0;
    if (isThorough) {
        // Copied before the erase makes the iterator invalid; the scan below still needs the
        // object for its comparison.
        std::shared_ptr<Object> asset = it->second.m_Asset;
        m_LoadedAsset.erase(it);
        m_LoadedUObjects.erase(assetName);
        // Cached paths are spelled as the caller wrote them, such as "ui/login/icon.png", and so
        // can differ from the key "ui/login.unity3d/icon.png". Comparing the objects finds them
        // whatever the spelling.
        if (asset) std::erase_if(m_LoadedUObjects, [&](const auto& entry) { return entry.second == asset; });
    }
    if (auto abName = PackageOfAssetKey(assetName)) UnloadAssetBundle(*abName, isThorough);
}

// Makes one thorough unload for each held package, so one whose count stays above 0 survives. The
// names are collected beforehand, as unloading erases from the map that would be walked.
void ResourceManager::UnloadCleanAssetBundle() {
    // Reverse load order (dependants before their dependencies), so the outcome does not hang
    // on the map's order.
    std::vector<std::string> names;
    auto loaded = AssetBundleService::Current().GetAllLoadedAssetBundles();
    std::unordered_set<std::string> seen;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        for (const auto& [name, info] : m_LoadedAssetBundles)
            if (info.m_AssetBundle == *it && seen.insert(name).second) names.push_back(name);
    // Records whose bundle the engine no longer lists come last, so that they are released too.
    for (const auto& [name, info] : m_LoadedAssetBundles)
        if (seen.insert(name).second) names.push_back(name);
    // A name may already have gone as a dependency of an earlier one; ReleaseAssetBundle then
    // finds no record and does nothing.
    for (const auto& name : names) UnloadAssetBundle(name, true);
}

}  // namespace bv::fw
