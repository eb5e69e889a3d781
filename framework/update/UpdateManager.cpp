#include "framework/update/UpdateManager.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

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

    bool haveLocal = false;
    co_await LoadIndexes(haveLocal);
    if (!haveLocal) co_return;

    if (AppConst::BundleMode) {
        co_await FindDownloadTasks();
        RemoveInvalidFiles();
        FindUnpackTasks();
        co_await RunTasks();
        WriteUpdatedIndex();
    }
    m_Completed = true;
    // Last: the action may start the next boot step, or even remove this manager.
    if (_completeAction) _completeAction();
}

Task UpdateManager::LoadIndex(std::string url, std::unique_ptr<AssetFileIndex>& out, std::string& error) {
    out.reset();
    auto request = WebRequest::Get(url);
    co_await request->send();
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
    co_await LoadIndex(remoteUrl, _remoteAssetFileIndex, error);
    if (!_remoteAssetFileIndex) Log::Info("UpdateManager: no remote index at " + remoteUrl + " (" + error + "), offline");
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
        m_HashedThisFrame += hasher.step(m_HashBytesPerFrame - m_HashedThisFrame);
    }
    if (hasher.failed()) {
        error = hasher.error();
        hash.clear();
    } else {
        hash = hasher.hex();
    }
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
    co_await HashFile(path, hash, error);
    if (!error.empty()) {
        // The download that follows replaces the unreadable file.
        Debugger::LogError("GetMD5HashFromFile() fail,error:" + error);
        co_return;
    }
    result = hash != remote.hash;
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
        const std::string path = Util::UpdatePath() + entry.name;
        std::error_code ec;
        auto status = fs::symlink_status(path, ec);
        // A directory under that name is not a content file: leave it.
        if ((fs::is_regular_file(status) || fs::is_symlink(status)) && !fs::remove(path, ec))
            Debugger::LogError("UpdateManager: cannot delete " + path + ": " + ec.message());
    }
}

bool UpdateManager::IsNeedUnpack(const AssetInfo& entry, const AssetInfo& local) const {
    if (!UnpackMode() || local.version < entry.version) return false;
    return FileSize(Util::UpdatePath() + entry.name) != local.size;
}

void UpdateManager::FindUnpackTasks() {
    if (!UnpackMode()) return;
    AssetFileIndex* walked = _remoteAssetFileIndex ? _remoteAssetFileIndex.get() : _updatedAssetFileIndex.get();
    for (const AssetInfo& entry : walked->AssetInfos()) {
        const AssetInfo* local = _localAssetFileIndex->AssetInfos().find(entry.name);
        if (!local) continue;
        if (!IsSafeAssetName(entry.name)) {
            LogUnsafeName(entry.name);
            continue;
        }
        if (!IsNeedUnpack(entry, *local)) continue;
        walked->MutableAssetInfos().find(entry.name)->state = AssetState_Unpack;
        AddTask(_unpackTasks, {local->name, Util::AppContentPathWWW() + entry.name, Util::UpdatePath() + entry.name,
                               local->size, ""});
        _totalUnpackSize += local->size;
    }
}

Task UpdateManager::RunTasks() {
    std::error_code ec;
    fs::create_directories(Util::UpdatePath(), ec);
    if (ec) Debugger::LogError("UpdateManager: cannot create " + Util::UpdatePath() + ": " + ec.message());
    if (_unpackTasks)
        for (const UpdateTask& task : *_unpackTasks) co_await RunTask(task, AppConst::StartStep_Unpack);
    if (_downloadTasks)
        for (const UpdateTask& task : *_downloadTasks) co_await RunTask(task, AppConst::StartStep_Update);
}

Task UpdateManager::RunTask(UpdateTask task, int step) {
    const bool downloading = step == AppConst::StartStep_Update;
    // Downloads are checked against their index entry before they replace anything.
    const bool verify = downloading && !task.hash.empty();
    const std::string target = verify ? task.output + kStagingSuffix : task.output;
    std::error_code ec;
    if (verify) fs::remove(target, ec);  // left over from an interrupted run

    auto request = WebRequest::Get(task.url);
    request->setDownloadFile(target);
    // NOTE: no fsync per file: the next start's size and MD5 comparison re-fetches a file that a
    // power cut tore, and the index itself is still written durably.
    request->setDownloadDurable(false);
    request->setBodyDigest(verify);
    request->send();
    int64_t& finished = downloading ? _downloadedSize : _unpackedSize;
    const int64_t total = downloading ? _totalDownloadSize : _totalUnpackSize;
    while (!request->isDone()) {
        double inFlight = static_cast<double>(request->progress()) * task.size;
        ReportProgress(Fraction(static_cast<int64_t>(inFlight) + finished, total), task.name, step);
        co_await EndOfFrame{};
    }
    if (!request->succeeded()) {
        Debugger::LogError("UpdateManager: " + task.url + " failed: " + request->error());
    } else if (verify) {
        co_await InstallDownload(task, target, request->bodyMd5());
    }
    request.reset();
    finished += task.size;
    ReportProgress(Fraction(finished, total), task.name, step);
}

Task UpdateManager::InstallDownload(const UpdateTask& task, const std::string& staging, std::string hash) {
    std::error_code ec;
    int64_t size = FileSize(staging);
    std::string error;
    // The MD5 taken while the bytes arrived spares reading the file again.
    if (size == task.size && hash.empty()) co_await HashFile(staging, hash, error);
    if (size != task.size || hash != task.hash) {
        Debugger::LogError("UpdateManager: " + task.name + " does not match its index entry (" +
                           (size != task.size ? "size " + std::to_string(size) : "MD5 " + hash) + "), discarded");
        fs::remove(staging, ec);
        co_return;
    }
    fs::rename(staging, task.output, ec);
    if (ec) {
        Debugger::LogError("UpdateManager: cannot move " + staging + " into place: " + ec.message());
        fs::remove(staging, ec);
    }
}

void UpdateManager::WriteUpdatedIndex() {
    if (_remoteAssetFileIndex &&
        (!_updatedAssetFileIndex || _updatedAssetFileIndex->BundleVersion() < _remoteAssetFileIndex->BundleVersion())) {
        _updatedAssetFileIndex = std::move(_remoteAssetFileIndex);
    }
    _updatedAssetFileIndex->Dump(Util::UpdatePath() + AppConst::IndexFileName);
}

}  // namespace bv::fw
