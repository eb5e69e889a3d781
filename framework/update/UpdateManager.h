#pragma once
// Brings the content on disk up to date before the game starts: loads the shipped, updated and
// remote asset file indexes, deletes files the new version no longer lists, unpacks shipped files
// (unpack mode) and downloads changed ones, writes the updated index and signals completion.
// Afterwards it tells the resource manager where each package lives and what its hash is.
// All work is frame tasks on this component; entry names from the network never leave UpdatePath.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/task/Task.h"

namespace bv {
class WebRequest;
}
#include "framework/core/Manager.h"
#include "framework/update/AssetFileIndex.h"
#include "framework/update/UpdateTask.h"
#include "framework/update/WrittenFileRecords.h"

namespace bv::fw {

class UpdateManager : public Manager {
public:
    using AssetFileIndex = fw::AssetFileIndex;
    using AssetInfo = fw::AssetInfo;
    using UpdateTask = fw::UpdateTask;
    using Progress = std::function<void(float progress, const std::string& file, int step)>;
    using Action = std::function<void()>;

    static constexpr int AssetState_Local = AssetInfo::AssetState_Local;
    static constexpr int AssetState_Donwload = AssetInfo::AssetState_Donwload;
    static constexpr int AssetState_Unpack = AssetInfo::AssetState_Unpack;

    // A verified download waits under output + this suffix until it is moved into place.
    static constexpr const char* kStagingSuffix = ".bvdownload";
    // A remote files.txt above this size is no index (offline): a real one is a few hundred KiB.
    static constexpr uint64_t kMaxRemoteIndexBytes = uint64_t{32} << 20;

    // How long transfers may take and how they share a frame. A transfer must finish within
    // transferSlackSeconds + size / minBytesPerSecond; the whole update (unpacks and downloads)
    // within overallSlackSeconds + total bytes / overallMinBytesPerSecond. Up to inFlight
    // transfers run at once; each frame the pump spends at most frameBudgetSeconds on them.
    struct TransferLimits {
        int64_t minBytesPerSecond = int64_t{4} << 10;
        double transferSlackSeconds = 30;
        int64_t overallMinBytesPerSecond = int64_t{32} << 10;
        double overallSlackSeconds = 120;
        int inFlight = 8;
        double frameBudgetSeconds = 0.020;
    };

    // Reads the package names of a manifest package's bytes (deciphered as the build needs);
    // nullopt when it cannot. Installed by the resource layer, which knows the package format.
    using ManifestReader =
        std::function<std::optional<std::vector<std::string>>(const std::vector<uint8_t>& bytes, const std::string& name)>;
    static void SetManifestReader(ManifestReader reader);

    UpdateManager();
    ~UpdateManager() override;
    std::string_view typeName() const override { return "UpdateManager"; }

    // Stores the callback and starts the update frame task (ignored, with an error, while running).
    void StartUpdate(Progress progress);
    void SetCompleteAction(Action completeAction) { _completeAction = std::move(completeAction); }

    int CurBundleVersion() const;
    bool IsUpdatedAsset(const std::string& name) const;
    std::optional<std::string> GetAssetHash(const std::string& name) const;
    std::optional<std::vector<std::string>> GetAllLuaAbNames() const;
    std::string GetDownloadUrl(const std::string& filename) const;

    // True when AppConst::EncryptMode is EncryptAll, fixed the first time the class is used.
    static bool UnpackMode();
    // Forgets the fixed mode (tests, a new run in the same process).
    static void ResetUnpackMode();
    // Relative, '/'-separated, no empty, "." or ".." segment, no backslash or NUL: stays in UpdatePath.
    static bool IsSafeAssetName(const std::string& name);
    // Lower-case hex MD5 of the file; throws std::runtime_error "GetMD5HashFromFile() fail,error:...".
    static std::string GetMD5HashFromFile(const std::string& path);

    // State for the resource manager, the player and tests.
    const AssetFileIndex* LocalAssetFileIndex() const { return _localAssetFileIndex.get(); }
    const AssetFileIndex* UpdatedAssetFileIndex() const { return _updatedAssetFileIndex.get(); }
    const AssetFileIndex* RemoteAssetFileIndex() const { return _remoteAssetFileIndex.get(); }
    const std::optional<std::vector<UpdateTask>>& DownloadTasks() const { return _downloadTasks; }
    const std::optional<std::vector<UpdateTask>>& UnpackTasks() const { return _unpackTasks; }
    int64_t TotalDownloadSize() const { return _totalDownloadSize; }
    int64_t TotalUnpackSize() const { return _totalUnpackSize; }
    bool IsUpdating() const;
    bool IsCompleted() const { return m_Completed; }

    // Bytes the size-and-MD5 comparison may hash in one frame before it waits for the next.
    void SetHashBytesPerFrame(size_t bytes) { m_HashBytesPerFrame = bytes > 0 ? bytes : 1; }
    void SetTransferLimits(const TransferLimits& limits);
    const TransferLimits& GetTransferLimits() const { return m_Limits; }
    // Transfers of the last run that failed (error, too large, too slow, wrong size or MD5).
    int FailedTasks() const { return m_FailedTasks; }
    // The files of the last update that failed or were discarded (not installed), in order.
    const std::vector<std::string>& FailedFiles() const { return m_FailedFiles; }
    // Bytes hashed by the last run's comparisons (files whose records still matched cost none).
    uint64_t HashedBytes() const { return m_HashedBytes; }
    // A package whose entries failed their checks at load: its record goes, so the next start
    // hashes it again and repairs it when it differs from its index entry.
    void ReportDamaged(const std::string& name);

private:
    struct Transfer;
    struct Phase;
    Task UpdateRoutine();
    Task LoadIndexes(bool& haveLocal);
    Task LoadIndex(std::string url, std::unique_ptr<AssetFileIndex>& out, std::string& error, uint64_t maxBytes = 0);
    Task CheckRemoteAgainstManifest();
    Task FetchBytes(std::string url, uint64_t maxBytes, std::vector<uint8_t>& out);
    Task FindDownloadTasks();
    Task IsNeedUpdate(const AssetInfo& updated, const AssetInfo& remote, bool& result);
    void RemoveInvalidFiles();
    Task FindUnpackTasks();
    Task IsNeedUnpack(const AssetInfo& entry, const AssetInfo& local, bool& result);
    // MD5 of a file in the update directory: its record when the stamp still matches, else hashed.
    Task FileMd5(std::string name, std::string& md5, std::string& error);
    void RemoveStalePartials();
    Task RunTasks();
    Task RunPhase(const std::vector<UpdateTask>& tasks, int step);
    std::unique_ptr<Transfer> StartTransfer(const UpdateTask& task, int step);
    // Checks and installs a finished transfer; false when it failed.
    bool FinishTransfer(Transfer& transfer);
    // Reports one settled transfer; false when a callback removed this manager.
    using Retire = std::function<bool(bool ok, const UpdateTask& task)>;
    // Starts, polls and installs the phase's transfers until `until` (steady seconds) or until
    // none is left to start or wait for, reporting each through retire. Without retire (between
    // frames, through WebRequest::PollIdle) settled transfers wait in the phase for the frame.
    // False when retire said the manager is gone.
    bool AdvanceTransfers(Phase& phase, double until, const Retire* retire);
    Task HashFile(std::string path, std::string& hash, std::string& error);
    // Seconds of this frame's transfer budget not spent yet.
    double FrameBudgetLeft();
    void SpendFrameBudget(double seconds) { m_BudgetSpent += seconds; }
    // Polls one request within the frame's budget, so a quick one (a local file, a loopback
    // server) needs no frame of its own; true when it is done.
    bool PumpBriefly(WebRequest& request);
    void WriteUpdatedIndex();
    void ReportProgress(float progress, const std::string& file, int step);
    static void AddTask(std::optional<std::vector<UpdateTask>>& list, UpdateTask task);

    Action _completeAction;
    Progress _progress;
    std::unique_ptr<AssetFileIndex> _localAssetFileIndex;
    std::unique_ptr<AssetFileIndex> _updatedAssetFileIndex;
    std::unique_ptr<AssetFileIndex> _remoteAssetFileIndex;
    std::optional<std::vector<UpdateTask>> _downloadTasks;
    std::optional<std::vector<UpdateTask>> _unpackTasks;
    // NOTE: 64-bit: the sum of many int-sized files can pass 2 GiB.
    int64_t _totalDownloadSize = 0;
    int64_t _totalUnpackSize = 0;
    int64_t _downloadedSize = 0;
    int64_t _unpackedSize = 0;

    TaskHandle m_Task;
    bool m_Completed = false;
    TransferLimits m_Limits;
    WrittenFileRecords m_Records;
    bool m_RecordsLoaded = false;
    int m_FailedTasks = 0;
    std::vector<std::string> m_FailedFiles;
    uint64_t m_HashedBytes = 0;
    double m_OverallDeadline = 0;  // steady seconds
    int m_BudgetFrame = -1;
    double m_BudgetSpent = 0;
    bool m_OverallExpired = false;
    // Gone with this manager: a routine resumed after a callback removed it stops at once.
    std::shared_ptr<int> m_Life = std::make_shared<int>(0);
    size_t m_HashBytesPerFrame = 16u << 20;
    size_t m_HashedThisFrame = 0;
    int m_HashFrame = -1;
};

}  // namespace bv::fw
