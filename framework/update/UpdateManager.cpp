#include "framework/update/UpdateManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"
#include "framework/update/Md5FileHasher.h"

namespace bv::fw {

namespace fs = std::filesystem;

namespace {

std::optional<bool> g_UnpackMode;

int CurrentBundleVersionOfManager() {
    UpdateManager* manager = App::updateManager();
    return manager ? manager->CurBundleVersion() : AppConst::BundleVersion;
}

// Size of a regular file, or -1 when it is missing or not a file.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

float Fraction(int64_t part, int64_t total) {
    // An index whose sizes are all 0 still finishes at 1 rather than dividing by zero.
    if (total <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(part) / static_cast<double>(total));
}

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Index files written by other tools may spell their MD5 digits in upper case.
bool SameHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Leftovers of a run that was killed: a staging download, a web request's "<target>.part-XXXXXX"
// (mkstemp's six characters), or a half-written index or records file.
bool IsStalePartialName(const std::string& file) {
    if (EndsWith(file, UpdateManager::kStagingSuffix)) return true;
    size_t part = file.rfind(".part-");
    if (part != std::string::npos && file.size() == part + 6 + 6 &&
        std::all_of(file.begin() + static_cast<std::ptrdiff_t>(part + 6), file.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return true;
    return file.rfind(std::string(AppConst::IndexFileName) + ".tmp-", 0) == 0 ||
           file.rfind(std::string(WrittenFileRecords::kFileName) + ".tmp-", 0) == 0;
}

UpdateManager::ManifestReader& TheManifestReader() {
    static UpdateManager::ManifestReader reader;
    return reader;
}

constexpr const char* kManifestName = "StreamingAssets";

void LogUnsafeName(const std::string& name) {
    std::string shown;
    for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    Debugger::LogError("UpdateManager: skipping unsafe file name \"" + shown + "\"");
}

}  // namespace

UpdateManager* App::updateManager() { return Instance().GetManager<UpdateManager>("UpdateManager"); }

UpdateManager::UpdateManager() {
    UnpackMode();
    AppConst::CurrentBundleVersionSource = &CurrentBundleVersionOfManager;
}

UpdateManager::~UpdateManager() = default;

bool UpdateManager::UnpackMode() {
    if (!g_UnpackMode) g_UnpackMode = AppConst::EncryptMode == AppConst::BundleEncryptMode::EncryptAll;
    return *g_UnpackMode;
}

void UpdateManager::ResetUnpackMode() { g_UnpackMode.reset(); }

bool UpdateManager::IsSafeAssetName(const std::string& name) { return ZipArchive::IsSafeEntryName(name); }

std::string UpdateManager::GetMD5HashFromFile(const std::string& path) {
    Md5FileHasher hasher(path);
    while (!hasher.done()) hasher.step(SIZE_MAX);
    if (hasher.failed()) throw std::runtime_error("GetMD5HashFromFile() fail,error:" + hasher.error());
    return hasher.hex();
}

bool UpdateManager::IsUpdating() const { return m_Task.isRunning(); }

void UpdateManager::StartUpdate(Progress progress) {
    if (IsUpdating()) {
        Debugger::LogError("UpdateManager: an update is already running");
        return;
    }
    _progress = std::move(progress);
    m_Completed = false;
    m_Task = StartTask(this, UpdateRoutine());
}

int UpdateManager::CurBundleVersion() const {
    if (_updatedAssetFileIndex) {
        int updated = _updatedAssetFileIndex->BundleVersion();
        return _localAssetFileIndex ? std::max(updated, _localAssetFileIndex->BundleVersion()) : updated;
    }
    if (_localAssetFileIndex) return _localAssetFileIndex->BundleVersion();
    return AppConst::BundleVersion;
}

bool UpdateManager::IsUpdatedAsset(const std::string& name) const {
    if (!_updatedAssetFileIndex || !IsSafeAssetName(name)) return false;
    const AssetInfo* info = _updatedAssetFileIndex->AssetInfos().find(name);
    // A removed entry's file was deleted, so the update directory cannot serve it.
    return info && info->state != AssetState_Local && info->state != AssetInfo::AssetState_Removed;
}

std::optional<std::string> UpdateManager::GetAssetHash(const std::string& name) const {
    if (!_updatedAssetFileIndex) return std::nullopt;
    const AssetInfo* info = _updatedAssetFileIndex->AssetInfos().find(name);
    if (!info) return std::nullopt;
    return info->hash;
}

std::optional<std::vector<std::string>> UpdateManager::GetAllLuaAbNames() const {
    if (!_updatedAssetFileIndex) return std::nullopt;
    std::vector<std::string> names;
    for (const AssetInfo& info : _updatedAssetFileIndex->AssetInfos())
        if (info.name.rfind("lua", 0) == 0) names.push_back(info.name);
    return names;
}

std::string UpdateManager::GetDownloadUrl(const std::string& filename) const {
    std::string base = AppConst::UpdateServer + AppConst::Platform + "/";
    if (_remoteAssetFileIndex) base += std::to_string(_remoteAssetFileIndex->BundleVersion()) + "/";
    return base + filename;
}

void UpdateManager::SetManifestReader(ManifestReader reader) { TheManifestReader() = std::move(reader); }

void UpdateManager::SetTransferLimits(const TransferLimits& limits) {
    m_Limits = limits;
    m_Limits.inFlight = std::max(1, m_Limits.inFlight);
    m_Limits.minBytesPerSecond = std::max<int64_t>(1, m_Limits.minBytesPerSecond);
    m_Limits.overallMinBytesPerSecond = std::max<int64_t>(1, m_Limits.overallMinBytesPerSecond);
    m_Limits.frameBudgetSeconds = std::max(0.0, m_Limits.frameBudgetSeconds);
}

void UpdateManager::ReportDamaged(const std::string& name) {
    if (!IsSafeAssetName(name)) return;
    const std::string path = Util::UpdatePath() + WrittenFileRecords::kFileName;
    if (!m_RecordsLoaded) {
        m_Records.Load(path);
        m_RecordsLoaded = true;
    }
    if (!m_Records.Contains(name)) return;
    m_Records.Erase(name);
    Debugger::LogError("UpdateManager: " + name + " is damaged; it is checked and repaired at the next start");
    m_Records.Save(path);
}

void UpdateManager::ReportProgress(float progress, const std::string& file, int step) {
    if (_progress) _progress(progress, file, step);
}

void UpdateManager::AddTask(std::optional<std::vector<UpdateTask>>& list, UpdateTask task) {
    if (!list) list.emplace();
    list->push_back(std::move(task));
}

Task UpdateManager::UpdateRoutine() {
    _totalDownloadSize = _totalUnpackSize = _downloadedSize = _unpackedSize = 0;
    _downloadTasks.reset();
    _unpackTasks.reset();
    m_FailedTasks = 0;
    m_FailedFiles.clear();
    m_HashedBytes = 0;
    m_OverallExpired = false;
    std::weak_ptr<int> life = m_Life;
    // Completion never runs inside StartUpdate's own call; everything else may go on within this frame.
    co_await EndOfFrame{};

    bool haveLocal = false;
    co_await LoadIndexes(haveLocal);
    if (!haveLocal) co_return;

    if (AppConst::BundleMode) {
        m_Records.Load(Util::UpdatePath() + WrittenFileRecords::kFileName);
        m_RecordsLoaded = true;
        co_await CheckRemoteAgainstManifest();
        co_await FindDownloadTasks();
        RemoveInvalidFiles();
        co_await FindUnpackTasks();
        co_await RunTasks();
        if (life.expired()) co_return;  // a progress callback removed this manager
        WriteUpdatedIndex();
    }
    m_Completed = true;
    // Last: the action may start the next boot step, or even remove this manager.
    if (_completeAction) _completeAction();
}

Task UpdateManager::LoadIndex(std::string url, std::unique_ptr<AssetFileIndex>& out, std::string& error,
                              uint64_t maxBytes) {
    out.reset();
    auto request = WebRequest::Get(url);
    if (maxBytes > 0) request->setMaxBodyBytes(maxBytes);
    auto op = request->send();
    if (!PumpBriefly(*request)) co_await op;
    if (!request->succeeded()) {
        error = request->error().empty() ? "request failed" : request->error();
        co_return;
    }
    if (request->text().empty()) {
        error = "empty index";
        co_return;
    }
    out = AssetFileIndex::Parse(request->text());
    if (!out) error = "index does not parse";
}

Task UpdateManager::LoadIndexes(bool& haveLocal) {
    std::string error;
    co_await LoadIndex(Util::AppContentPathWWW() + AppConst::IndexFileName, _localAssetFileIndex, error);
    if (!_localAssetFileIndex) {
        Debugger::LogError("Load local file index error!");
        Application::Quit(AppConst::ExitCode_FileIndexError);
        co_return;
    }
    haveLocal = true;

    const std::string updatedUrl = Util::UpdatePathWWW() + AppConst::IndexFileName;
    co_await LoadIndex(updatedUrl, _updatedAssetFileIndex, error);
    if (!_updatedAssetFileIndex) {
        Debugger::LogError("Load updated index failed, use the local index! " + updatedUrl);
        _updatedAssetFileIndex = _localAssetFileIndex->Clone();
    }

    _remoteAssetFileIndex.reset();
    const std::string remoteUrl = GetDownloadUrl(AppConst::IndexFileName);
    // NOTE: capped: an endless index would otherwise be read into memory until the process dies.
    co_await LoadIndex(remoteUrl, _remoteAssetFileIndex, error, kMaxRemoteIndexBytes);
    if (!_remoteAssetFileIndex) {
        const std::string text = "UpdateManager: no remote index at " + remoteUrl + " (" + error + "), offline";
        if (error.rfind("Body larger than", 0) == 0)
            Debugger::LogError(text);
        else
            Log::Info(text);
    }
}

Task UpdateManager::FetchBytes(std::string url, uint64_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    auto request = WebRequest::Get(url);
    request->setMaxBodyBytes(maxBytes);
    auto op = request->send();
    if (!PumpBriefly(*request)) co_await op;
    if (request->succeeded()) out = request->bytes();
}

Task UpdateManager::CheckRemoteAgainstManifest() {
    if (!_remoteAssetFileIndex) co_return;
    auto damaged = [this](const std::string& why) {
        Debugger::LogError("UpdateManager: the remote index " + why + "; treated as damaged, offline");
        _remoteAssetFileIndex.reset();
    };
    const AssetInfo* entry = _remoteAssetFileIndex->AssetInfos().find(kManifestName);
    if (!entry) {
        // A half-uploaded index lost its tail; the versions we have all list the manifest.
        if (_updatedAssetFileIndex->AssetInfos().contains(kManifestName) ||
            _localAssetFileIndex->AssetInfos().contains(kManifestName))
            damaged(std::string("does not list ") + kManifestName);
        co_return;
    }
    if (!TheManifestReader()) co_return;
    const AssetInfo wanted = *entry;
    const uint64_t cap = static_cast<uint64_t>(std::max(0, wanted.size));
    std::vector<uint8_t> bytes;
    auto matches = [&](const std::vector<uint8_t>& b) {
        return b.size() == cap && SameHash(Util::md5(std::string(b.begin(), b.end())), wanted.hash);
    };
    // The matching manifest is the one whose MD5 the remote index gives: ours when we have it.
    const std::string path = Util::UpdatePath() + kManifestName;
    if (FileSize(path) == wanted.size) {
        std::string md5, error;
        co_await FileMd5(kManifestName, md5, error);
        if (SameHash(md5, wanted.hash)) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (!matches(bytes)) {
        const AssetInfo* shipped = _localAssetFileIndex->AssetInfos().find(kManifestName);
        if (shipped && SameHash(shipped->hash, wanted.hash))
            co_await FetchBytes(Util::AppContentPathWWW() + kManifestName, cap, bytes);
    }
    if (!matches(bytes)) co_await FetchBytes(GetDownloadUrl(kManifestName), cap, bytes);
    if (!_remoteAssetFileIndex) co_return;
    if (!matches(bytes)) {
        damaged(std::string("names a ") + kManifestName + " that cannot be fetched");
        co_return;
    }
    auto names = TheManifestReader()(bytes, kManifestName);
    if (!names) {
        damaged(std::string("names a ") + kManifestName + " that cannot be read");
        co_return;
    }
    std::vector<std::string> missing;
    for (const auto& name : *names)
        if (!_remoteAssetFileIndex->AssetInfos().contains(name)) missing.push_back(name);
    if (!missing.empty())
        damaged("drops " + std::to_string(missing.size()) + " package(s) its manifest lists (" + missing.front() + ")");
}

double UpdateManager::FrameBudgetLeft() {
    if (m_BudgetFrame != Time::frameCount()) {
        m_BudgetFrame = Time::frameCount();
        m_BudgetSpent = 0;
    }
    return std::max(0.0, m_Limits.frameBudgetSeconds - m_BudgetSpent);
}

bool UpdateManager::PumpBriefly(WebRequest& request) {
    const double start = SteadyNow();
    const double end = start + FrameBudgetLeft();
    for (;;) {
        WebRequest::PollAll();
        if (request.isDone()) break;
        const double now = SteadyNow();
        if (now >= end) break;
        WebRequest::WaitForActivity(static_cast<int>(std::ceil((end - now) * 1000.0)));
    }
    SpendFrameBudget(SteadyNow() - start);
    return request.isDone();
}

Task UpdateManager::HashFile(std::string path, std::string& hash, std::string& error) {
    Md5FileHasher hasher(path);
    while (!hasher.done()) {
        if (m_HashFrame != Time::frameCount()) {
            m_HashFrame = Time::frameCount();
            m_HashedThisFrame = 0;
        }
        if (m_HashedThisFrame >= m_HashBytesPerFrame) {
            co_await NextFrame{};
            continue;
        }
        size_t n = hasher.step(m_HashBytesPerFrame - m_HashedThisFrame);
        m_HashedThisFrame += n;
        m_HashedBytes += n;
    }
    if (hasher.failed()) {
        error = hasher.error();
        hash.clear();
    } else {
        hash = hasher.hex();
    }
}

Task UpdateManager::FileMd5(std::string name, std::string& md5, std::string& error) {
    const std::string path = Util::UpdatePath() + name;
    auto stamp = WrittenFileRecords::StampOf(path);
    if (!stamp) {
        error = "missing";
        co_return;
    }
    if (auto trusted = m_Records.TrustedMd5(name, *stamp)) {
        md5 = *trusted;
        co_return;
    }
    co_await HashFile(path, md5, error);
    if (error.empty()) m_Records.Set(name, *stamp, md5);
}

Task UpdateManager::IsNeedUpdate(const AssetInfo& updated, const AssetInfo& remote, bool& result) {
    result = true;
    if (updated.version < remote.version) co_return;
    result = false;
    if (updated.version > remote.version) co_return;
    const AssetInfo* local = _localAssetFileIndex->AssetInfos().find(remote.name);
    if (local && local->version >= updated.version) co_return;  // the shipped file serves

    result = true;
    const std::string path = Util::UpdatePath() + remote.name;
    if (FileSize(path) != remote.size) co_return;  // missing or another length
    std::string hash, error;
    co_await FileMd5(remote.name, hash, error);
    if (!error.empty()) {
        // The download that follows replaces the unreadable file.
        Debugger::LogError("GetMD5HashFromFile() fail,error:" + error);
        co_return;
    }
    result = !SameHash(hash, remote.hash);
}

Task UpdateManager::FindDownloadTasks() {
    if (!_remoteAssetFileIndex) co_return;
    for (const AssetInfo& entry : _remoteAssetFileIndex->AssetInfos()) {
        if (!IsSafeAssetName(entry.name)) {
            LogUnsafeName(entry.name);
            continue;
        }
        if (const AssetInfo* updated = _updatedAssetFileIndex->AssetInfos().find(entry.name)) {
            bool need = true;
            co_await IsNeedUpdate(*updated, entry, need);
            if (!need) continue;
        }
        AssetInfo* remote = _remoteAssetFileIndex->MutableAssetInfos().find(entry.name);
        remote->state = AssetState_Donwload;
        AddTask(_downloadTasks, {entry.name, GetDownloadUrl(entry.name), Util::UpdatePath() + entry.name, entry.size,
                                 entry.hash});
        _totalDownloadSize += entry.size;
    }
}

void UpdateManager::RemoveInvalidFiles() {
    if (!_remoteAssetFileIndex || _remoteAssetFileIndex->BundleVersion() < _updatedAssetFileIndex->BundleVersion())
        return;
    for (const AssetInfo& entry : _updatedAssetFileIndex->AssetInfos()) {
        if (_remoteAssetFileIndex->AssetInfos().contains(entry.name)) continue;
        if (!IsSafeAssetName(entry.name)) {
            LogUnsafeName(entry.name);
            continue;
        }
        _updatedAssetFileIndex->MutableAssetInfos().find(entry.name)->state = AssetInfo::AssetState_Removed;
        m_Records.Erase(entry.name);
        const std::string path = Util::UpdatePath() + entry.name;
        std::error_code ec;
        auto status = fs::symlink_status(path, ec);
        // A directory under that name is not a content file: leave it.
        if ((fs::is_regular_file(status) || fs::is_symlink(status)) && !fs::remove(path, ec))
            Debugger::LogError("UpdateManager: cannot delete " + path + ": " + ec.message());
    }
}

Task UpdateManager::IsNeedUnpack(const AssetInfo& entry, const AssetInfo& local, bool& result) {
    result = false;
    if (!UnpackMode() || local.version < entry.version) co_return;
    result = true;
    if (FileSize(Util::UpdatePath() + entry.name) != local.size) co_return;
    // NOTE: also the bytes: a file damaged at its right size would otherwise never be repaired.
    // Its record spares the hashing while the file is as the update wrote it.
    std::string md5, error;
    co_await FileMd5(entry.name, md5, error);
    result = !error.empty() || !SameHash(md5, local.hash);
    if (result)
        Debugger::LogError("UpdateManager: " + entry.name + " in the update directory " +
                           (error.empty() ? "does not match the shipped file" : "cannot be read: " + error) +
                           "; unpacking it again");
}

Task UpdateManager::FindUnpackTasks() {
    if (!UnpackMode()) co_return;
    AssetFileIndex* walked = _remoteAssetFileIndex ? _remoteAssetFileIndex.get() : _updatedAssetFileIndex.get();
    for (const AssetInfo& entry : walked->AssetInfos()) {
        const AssetInfo* local = _localAssetFileIndex->AssetInfos().find(entry.name);
        if (!local) continue;
        if (!IsSafeAssetName(entry.name)) {
            LogUnsafeName(entry.name);
            continue;
        }
        bool need = false;
        co_await IsNeedUnpack(entry, *local, need);
        if (!need) continue;
        walked->MutableAssetInfos().find(entry.name)->state = AssetState_Unpack;
        AddTask(_unpackTasks, {local->name, Util::AppContentPathWWW() + entry.name, Util::UpdatePath() + entry.name,
                               local->size, ""});
        _totalUnpackSize += local->size;
    }
    // NOTE: a shipped package that the walked index does not list (an earlier short index lost
    // it) is unpacked again when missing, so the game can always boot from what it ships. It
    // gets no index entry, so the removal rule never deletes it again; real removals (state -1)
    // stay removed.
    for (const AssetInfo& local : _localAssetFileIndex->AssetInfos()) {
        if (walked->AssetInfos().contains(local.name) || !IsSafeAssetName(local.name)) continue;
        if (const AssetInfo* updated = _updatedAssetFileIndex->AssetInfos().find(local.name);
            updated && updated->state == AssetInfo::AssetState_Removed)
            continue;
        bool need = false;
        co_await IsNeedUnpack(local, local, need);
        if (!need) continue;
        AddTask(_unpackTasks, {local.name, Util::AppContentPathWWW() + local.name, Util::UpdatePath() + local.name,
                               local.size, ""});
        _totalUnpackSize += local.size;
    }
}

void UpdateManager::RemoveStalePartials() {
    std::error_code ec;
    const fs::path root = Util::UpdatePath();
    if (!fs::is_directory(root, ec)) return;
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (!IsStalePartialName(it->path().filename().string())) continue;
        // A content file that merely looks like a leftover is left alone.
        std::string name = it->path().lexically_relative(root).generic_string();
        if (_updatedAssetFileIndex->AssetInfos().contains(name) ||
            (_remoteAssetFileIndex && _remoteAssetFileIndex->AssetInfos().contains(name)))
            continue;
        stale.push_back(it->path());
    }
    size_t removed = 0;
    for (const auto& path : stale)
        if (fs::remove(path, ec)) ++removed;
    if (removed > 0) Log::Info("UpdateManager: removed " + std::to_string(removed) + " partial file(s) of an earlier run");
}

Task UpdateManager::RunTasks() {
    std::error_code ec;
    fs::create_directories(Util::UpdatePath(), ec);
    if (ec) Debugger::LogError("UpdateManager: cannot create " + Util::UpdatePath() + ": " + ec.message());
    RemoveStalePartials();
    const double totalBytes = static_cast<double>(_totalUnpackSize + _totalDownloadSize);
    m_OverallDeadline = SteadyNow() + m_Limits.overallSlackSeconds +
                        totalBytes / static_cast<double>(m_Limits.overallMinBytesPerSecond);
    std::weak_ptr<int> life = m_Life;
    if (_unpackTasks) co_await RunPhase(*_unpackTasks, AppConst::StartStep_Unpack);
    if (life.expired()) co_return;
    if (_downloadTasks) co_await RunPhase(*_downloadTasks, AppConst::StartStep_Update);
}

struct UpdateManager::Transfer {
    const UpdateTask* task = nullptr;
    std::unique_ptr<WebRequest> request;
    bool downloading = false;
    bool verify = false;
};

// One phase's transfers: started in index order into a window, checked and installed in that order
// as they finish (in the frame or while the frame loop waits), reported by the frame.
struct UpdateManager::Phase {
    const std::vector<UpdateTask>* tasks = nullptr;
    int step = 0;
    std::deque<std::unique_ptr<Transfer>> window;
    std::deque<std::pair<const UpdateTask*, bool>> settled;  // installed (or failed), not reported yet
    size_t next = 0;
    bool drained() const { return window.empty() && next >= tasks->size(); }
};

std::unique_ptr<UpdateManager::Transfer> UpdateManager::StartTransfer(const UpdateTask& task, int step) {
    auto transfer = std::make_unique<Transfer>();
    transfer->task = &task;
    transfer->downloading = step == AppConst::StartStep_Update;
    transfer->verify = transfer->downloading && !task.hash.empty();

    auto request = WebRequest::Get(task.url);
    // NOTE: the request writes a temporary sibling and renames it over the output only once the
    // body is complete and, for downloads, matches the index entry's size and MD5: a bad transfer
    // never replaces the file that was there.
    request->setDownloadFile(task.output);
    // NOTE: no fsync per file: the next start's size and MD5 comparison re-fetches a file that a
    // power cut tore, and the index itself is still written durably.
    request->setDownloadDurable(false);
    // Also for unpacks: the digest becomes the file's record without reading it again.
    request->setBodyDigest(true);
    // Nothing waits on its completion but this pump, so it may finish between frames.
    request->setFinishWhileIdle(true);
    if (transfer->downloading) {
        // NOTE: the index says how big the file is; a server sending more (an endless body) is
        // cut there, and one too slow for the size runs into a deadline instead of holding the boot.
        const int64_t size = std::max(0, task.size);
        request->setMaxBodyBytes(static_cast<uint64_t>(size));
        if (transfer->verify) request->setExpectedBody(static_cast<uint64_t>(size), task.hash);
        WebRequestTimeouts timeouts = request->timeouts();
        double seconds =
            m_Limits.transferSlackSeconds + static_cast<double>(size) / static_cast<double>(m_Limits.minBytesPerSecond);
        timeouts.totalMilliseconds = std::max(1L, static_cast<long>(std::ceil(seconds * 1000.0)));
        request->setTimeouts(timeouts);
    }
    request->send();
    transfer->request = std::move(request);
    return transfer;
}

bool UpdateManager::FinishTransfer(Transfer& transfer) {
    const UpdateTask& task = *transfer.task;
    std::unique_ptr<WebRequest> request = std::move(transfer.request);
    if (!request->succeeded()) {
        if (request->bodyMismatch()) {
            const bool sizeDiffers = request->downloadedBytes() != static_cast<uint64_t>(std::max(0, task.size));
            Debugger::LogError("UpdateManager: " + task.name + " does not match its index entry (" +
                               (sizeDiffers ? "size " + std::to_string(request->downloadedBytes())
                                            : "MD5 " + request->bodyMd5()) +
                               "), discarded");
        } else {
            Debugger::LogError("UpdateManager: " + task.url + " failed: " + request->error());
        }
        return false;
    }
    const std::string& md5 = request->bodyMd5();
    if (!transfer.downloading) {
        const AssetInfo* local = _localAssetFileIndex->AssetInfos().find(task.name);
        if (local && !SameHash(md5, local->hash))
            Debugger::LogError("UpdateManager: the shipped " + task.name + " does not match its index entry (MD5 " + md5 +
                               ")");
    }
    // The request measured the file as it closed it: no stat of the file it just wrote.
    if (request->committedFileSize() >= 0 && !md5.empty())
        m_Records.Set(task.name, FileStamp{request->committedFileSize(), request->committedFileMtimeNs()}, md5);
    return true;
}

bool UpdateManager::AdvanceTransfers(Phase& phase, double until, const Retire* retire) {
    const bool idle = retire == nullptr;
    const size_t inFlight = static_cast<size_t>(std::max(1, m_Limits.inFlight));
    const std::vector<UpdateTask>& tasks = *phase.tasks;
    for (;;) {
        if (!m_OverallExpired && SteadyNow() >= m_OverallDeadline) {
            m_OverallExpired = true;
            Debugger::LogError("UpdateManager: the update ran past its time limit; the files not fetched yet are "
                               "left for the next start");
            for (auto& transfer : phase.window) transfer->request->abort();
        }
        while (!m_OverallExpired && phase.window.size() < inFlight && phase.next < tasks.size())
            phase.window.push_back(StartTransfer(tasks[phase.next++], phase.step));
        idle ? WebRequest::PollIdle() : WebRequest::PollAll();
        bool settled = false;
        while (!phase.window.empty() && phase.window.front()->request->isDone()) {
            std::unique_ptr<Transfer> transfer = std::move(phase.window.front());
            phase.window.pop_front();
            const bool ok = FinishTransfer(*transfer);
            settled = true;
            // The frame reports at once (before the next transfer starts); between frames the
            // report waits for the frame.
            if (!retire) {
                phase.settled.emplace_back(transfer->task, ok);
            } else if (!(*retire)(ok, *transfer->task)) {
                return false;
            }
        }
        if (phase.window.empty() && (m_OverallExpired || phase.next >= tasks.size())) break;
        const double now = SteadyNow();
        if (now >= until) break;
        if (!settled) WebRequest::WaitForActivity(static_cast<int>(std::ceil((until - now) * 1000.0)), idle);
    }
    return true;
}

Task UpdateManager::RunPhase(const std::vector<UpdateTask>& tasks, int step) {
    // Transfers run back to back, several in flight, within the frame's budget and in the time the
    // frame loop would sleep; they are checked and installed strictly in index order, and reported
    // by the frame in that order, one completion per file.
    std::weak_ptr<int> life = m_Life;
    const bool downloading = step == AppConst::StartStep_Update;
    int64_t& finished = downloading ? _downloadedSize : _unpackedSize;
    const int64_t total = downloading ? _totalDownloadSize : _totalUnpackSize;
    Phase phase;
    phase.tasks = &tasks;
    phase.step = step;
    // The idle handler works on this phase while the coroutine lives; the guard ends that however
    // the routine ends (finished, stopped with its owner, or its manager removed by a callback).
    struct IdleGuard {
        Engine* engine = nullptr;
        int id = 0;
        ~IdleGuard() {
            if (engine && id) engine->removeIdleHandler(id);
        }
    } guard;
    if (Engine* engine = Engine::current()) {
        guard.engine = engine;
        guard.id = engine->addIdleHandler([this, life, &phase](double until) {
            if (!life.expired()) AdvanceTransfers(phase, until, nullptr);
        });
    }
    // Returns false when a callback removed this manager.
    Retire retire = [&](bool ok, const UpdateTask& task) {
        if (!ok) {
            ++m_FailedTasks;
            m_FailedFiles.push_back(task.name);
        }
        finished += task.size;
        ReportProgress(Fraction(finished, total), task.name, step);
        return !life.expired();
    };
    for (;;) {
        // What finished while the frame loop waited is reported first, in order.
        while (!phase.settled.empty()) {
            auto [task, ok] = phase.settled.front();
            phase.settled.pop_front();
            if (!retire(ok, *task)) co_return;
        }
        const double frameStart = SteadyNow();
        if (!AdvanceTransfers(phase, frameStart + FrameBudgetLeft(), &retire)) co_return;
        SpendFrameBudget(SteadyNow() - frameStart);
        if (m_OverallExpired && phase.window.empty()) {
            while (phase.next < tasks.size()) {
                const UpdateTask& task = tasks[phase.next++];
                Debugger::LogError("UpdateManager: " + task.url + " failed: not started, out of time");
                if (!retire(false, task)) co_return;
            }
        }
        if (phase.drained() && phase.settled.empty()) break;
        if (!phase.window.empty()) {
            const Transfer& head = *phase.window.front();
            double inFlightBytes = static_cast<double>(head.request->progress()) * head.task->size;
            ReportProgress(Fraction(static_cast<int64_t>(inFlightBytes) + finished, total), head.task->name, step);
            if (life.expired()) co_return;
        }
        co_await NextFrame{};
    }
}

void UpdateManager::WriteUpdatedIndex() {
    if (_remoteAssetFileIndex &&
        (!_updatedAssetFileIndex || _updatedAssetFileIndex->BundleVersion() < _remoteAssetFileIndex->BundleVersion())) {
        _updatedAssetFileIndex = std::move(_remoteAssetFileIndex);
    }
    _updatedAssetFileIndex->Dump(Util::UpdatePath() + AppConst::IndexFileName);
    if (m_Records.dirty()) m_Records.Save(Util::UpdatePath() + WrittenFileRecords::kFileName);
}

}  // namespace bv::fw
