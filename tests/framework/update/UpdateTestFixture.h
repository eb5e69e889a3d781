#pragma once
// A per-test world for the update pipeline: an Android-like engine whose app package is a real zip
// (jar: URLs), a data root with the update directory, a "Global" object, and nginx on loopback
// serving a patch folder the test fills. Run() drives frames until the update completes or quits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "framework/update/AssetFileIndex.h"
#include "framework/update/UpdateManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebZipFixture.h"

namespace bv::fw::test {

namespace fs = std::filesystem;
using bv::test::NginxOptions;
using bv::test::NginxServer;
using bv::test::ReadFile;
using bv::test::TempDir;
using bv::test::WriteFile;

// One content file: its name, its own version and its bytes.
struct FileSpec {
    std::string name;
    int version = 1;
    std::string bytes;
};

struct ProgressCall {
    float progress;
    std::string file;
    int step;
};

// A loopback URL nothing listens on (a port just bound and released): connections are refused.
inline std::string RefusedBaseUrl() {
    return "http://127.0.0.1:" + std::to_string(bv::test::FreeLoopbackPort()) + "/bris/";
}

// Stand-in bytes of a content package (the pipeline never looks inside): unique per tag, with
// padding bytes that vary so compression cannot hide anything.
inline std::string MakePackage(const std::string& tag, size_t padding = 0) {
    std::string bytes = "BVPK test package " + tag + "\n";
    bytes.reserve(bytes.size() + padding);
    uint32_t x = 2166136261u;
    for (char c : tag) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
    for (size_t i = 0; i < padding; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes += static_cast<char>(x >> 24);
    }
    return bytes;
}

// Compares file contents by size and MD5, so a failure does not print megabytes of binary.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    auto show = [](const std::string& b) {
        return std::to_string(b.size()) + " bytes, md5 " + Util::md5(b) + (b.size() < 40 ? " \"" + b + "\"" : "");
    };
    return ::testing::AssertionFailure() << "got " << show(actual) << ", expected " << show(expected);
}

inline std::unique_ptr<AssetFileIndex> MakeIndex(int bundleVersion, const std::vector<FileSpec>& files) {
    auto index = std::make_unique<AssetFileIndex>(bundleVersion);
    for (const auto& f : files)
        index->MutableAssetInfos().add(
            AssetInfo{f.name, Util::md5(f.bytes), f.version, static_cast<int>(f.bytes.size()), 0});
    return index;
}

// Names of every file under root, relative and sorted, for "nothing written elsewhere" checks.
inline std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

class UpdateTest : public bv::test::EngineTest {
protected:
    void SetUp() override {
        AppConst::ResetToDefaults();
        UpdateManager::ResetUnpackMode();
        Util::ResetPathCache();
        App::Reset();
        ZipArchive::ClearCache();
        m_AppPath = (m_Dir / "app.apk").string();
        m_DataRoot = (m_Dir / "data").string();
        fs::create_directories(m_DataRoot);
        EngineTest::SetUp();
        GameObject::Create("Global");
        AppConst::BundleMode = true;
        if (startServer()) {
            m_Server = std::make_unique<NginxServer>(nginxOptions());
            AppConst::UpdateServer = m_Server->url("bris/");
        }
    }
    void TearDown() override {
        EngineTest::TearDown();
        App::Reset();
        AppConst::ResetToDefaults();
        AppConst::CurrentBundleVersionSource = nullptr;
        UpdateManager::ResetUnpackMode();
        Util::ResetPathCache();
        ZipArchive::ClearCache();
    }
    EngineOptions options() override {
        EngineOptions o;
        o.platform = "Android";
        o.isMobilePlatform = true;
        o.dataPath = m_AppPath;
        o.persistentDataPath = m_DataRoot;
        return o;
    }
    virtual bool startServer() { return true; }
    virtual NginxOptions nginxOptions() { return {}; }

    // The app package: assets/<name> for every file, plus assets/files.txt from the index.
    void WriteApp(const AssetFileIndex* index, const std::vector<FileSpec>& files = {}) {
        std::map<std::string, std::string> entries;
        for (const auto& f : files) entries["assets/" + f.name] = f.bytes;
        if (index) entries["assets/files.txt"] = index->ToText();
        bv::test::MakeZip(m_AppPath, entries);
    }
    void WriteApp(int bundleVersion, const std::vector<FileSpec>& files) {
        WriteApp(MakeIndex(bundleVersion, files).get(), files);
    }
    // The patch server: bris/Android/files.txt and bris/Android/<version>/<name>.
    void ServeRemote(const AssetFileIndex& index, const std::vector<FileSpec>& files) {
        m_Server->writeFile("bris/Android/files.txt", index.ToText());
        for (const auto& f : files)
            m_Server->writeFile("bris/Android/" + std::to_string(index.BundleVersion()) + "/" + f.name, f.bytes);
    }
    void ServeRemote(int bundleVersion, const std::vector<FileSpec>& files) {
        ServeRemote(*MakeIndex(bundleVersion, files), files);
    }
    // A previous run's update directory: its files and its files.txt.
    void WriteUpdated(const AssetFileIndex& index, const std::vector<FileSpec>& files) {
        fs::create_directories(updateDir());
        for (const auto& f : files) WriteFile(updateDir() / f.name, f.bytes);
        ASSERT_TRUE(index.Dump((updateDir() / "files.txt").string()));
    }

    fs::path updateDir() const { return fs::path(m_DataRoot) / "assets"; }
    std::string updated(const std::string& name) const { return ReadFile(updateDir() / name); }
    bool exists(const std::string& name) const { return fs::exists(updateDir() / name); }
    std::unique_ptr<AssetFileIndex> writtenIndex() const {
        return AssetFileIndex::Parse(ReadFile(updateDir() / "files.txt"));
    }

    UpdateManager* manager() { return App::Instance().GetManager<UpdateManager>("UpdateManager"); }

    // Registers the manager (once), starts the update and runs frames until it completes or quits.
    bool Run(int maxFrames = 20000) {
        if (!manager()) App::Instance().AddManager<UpdateManager>("UpdateManager");
        if (m_Limits) manager()->SetTransferLimits(*m_Limits);
        m_Progress.clear();
        m_Completions = 0;
        manager()->SetCompleteAction([this] { ++m_Completions; });
        manager()->StartUpdate([this](float p, const std::string& file, int step) {
            m_Progress.push_back({p, file, step});
            if (m_OnProgress) m_OnProgress(p, file, step);
        });
        for (int i = 0; i < maxFrames; ++i) {
            if (manager()->IsCompleted() || engine().quitRequested()) return true;
            engine().step();
            if (WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(5);
        }
        return false;
    }

    TempDir m_Dir{"bv-update"};
    std::string m_AppPath;
    std::string m_DataRoot;
    std::unique_ptr<NginxServer> m_Server;
    std::vector<ProgressCall> m_Progress;
    std::function<void(float, const std::string&, int)> m_OnProgress;
    int m_Completions = 0;
    std::optional<UpdateManager::TransferLimits> m_Limits;
};

}  // namespace bv::fw::test
