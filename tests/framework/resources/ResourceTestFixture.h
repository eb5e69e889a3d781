#pragma once
// A per-test world for the resource manager and the pools: an Android-like engine whose app
// package is a real zip (jar: locations), a data root with the update directory, real packages
// written by PackageWriter with a real manifest package, and the managers on "Global".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/AssetBundleService.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/GameObject.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CipherKeys.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/update/AssetFileIndex.h"
#include "framework/update/UpdateManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebZipFixture.h"

namespace bv::fw::test {

namespace fs = std::filesystem;
using bv::test::ReadFile;
using bv::test::TempDir;
using bv::test::WriteFile;

struct TestPackage {
    std::string name;
    std::vector<PackageSource> entries;
    std::vector<std::string> deps;  // direct dependencies
};

inline PackageSource Text(const std::string& name, const std::string& text) { return {name, "TextAsset", text}; }

// A template of one root with `children` empty children.
inline PackageSource Prefab(const std::string& name, int children = 0) {
    std::string kids;
    for (int i = 0; i < children; ++i) kids += std::string(i ? "," : "") + "{\"name\": \"c" + std::to_string(i) + "\"}";
    return {name, ObjectTemplate::kType,
            "{\"type\": \"ObjectTemplate\", \"root\": {\"name\": \"" + name + "\", \"children\": [" + kids + "]}}"};
}

inline std::string PackageBytes(const std::vector<PackageSource>& entries) {
    auto bytes = BuildPackage(entries);
    return {bytes.begin(), bytes.end()};
}

// The enciphered form of a package file, as the packaging tool writes it.
inline std::string Encipher(const std::string& plain, const std::string& packageName) {
    auto memory = std::make_unique<MemoryStream>();
    MemoryStream* out = memory.get();
    CABStream stream(std::move(memory), GetCipherKeys().passPhrase,
                     CABStream::PackageSalt(GetCipherKeys().saltPrefix, packageName));
    stream.Write(reinterpret_cast<const uint8_t*>(plain.data()), 0, plain.size());
    auto bytes = out->ToArray();
    return {bytes.begin(), bytes.end()};
}

class ResourceTest : public bv::test::EngineTest {
protected:
    void SetUp() override {
        AppConst::ResetToDefaults();
        UpdateManager::ResetUnpackMode();
        Util::ResetPathCache();
        App::Reset();
        ZipArchive::ClearCache();
        m_AppPath = (m_Dir / "app.apk").string();
        m_DataRoot = (m_Dir / "data").string();
        fs::create_directories(updateDir());
        EngineTest::SetUp();
        GameObject::Create("Global");
        // NOTE: a file location that does not exist: the update pipeline runs offline.
        AppConst::UpdateServer = "file://" + (m_Dir / "no-patch-server").string() + "/";
    }
    void TearDown() override {
        EngineTest::TearDown();
        App::Reset();
        AppConst::ResetToDefaults();
        AppConst::CurrentBundleVersionSource = nullptr;
        UpdateManager::ResetUnpackMode();
        Util::ResetPathCache();
        ZipArchive::ClearCache();
        ClearCipherKeys();
    }
    EngineOptions options() override {
        EngineOptions o;
        o.platform = "Android";
        o.isMobilePlatform = true;
        o.dataPath = m_AppPath;
        o.persistentDataPath = m_DataRoot;
        o.simulatedFrameSeconds = frameSeconds();
        return o;
    }
    virtual double frameSeconds() { return 1.0 / 30.0; }

    fs::path updateDir() const { return fs::path(m_DataRoot) / "assets"; }

    // Ships packages and the manifest package of all of them in the app package, with its
    // files.txt. encrypted: every package, manifest included, enciphered into the update
    // directory instead, as the update pipeline leaves them in EncryptAll.
    void Ship(const std::vector<TestPackage>& packages, bool encrypted = false) {
        AssetBundleManifest manifest;
        for (const auto& p : packages) manifest.Add(p.name, p.deps);
        std::vector<std::pair<std::string, std::string>> files;
        files.push_back({AssetBundleManifest::kPackageName,
                         PackageBytes({{AssetBundleManifest::kAssetName, "AssetBundleManifest", manifest.ToJson()}})});
        for (const auto& p : packages) files.push_back({p.name, PackageBytes(p.entries)});

        std::map<std::string, std::string> zip;
        AssetFileIndex local(1);
        for (const auto& [name, bytes] : files) {
            if (encrypted) {
                fs::create_directories((updateDir() / name).parent_path());
                WriteFile(updateDir() / name, Encipher(bytes, name));
            } else {
                zip["assets/" + name] = bytes;
            }
            local.MutableAssetInfos().add(AssetInfo{name, Util::md5(bytes), 1, int(bytes.size()), 0});
        }
        zip["assets/files.txt"] = local.ToText();
        bv::test::MakeZip(m_AppPath, zip);
    }

    // The real update pipeline, offline: afterwards it answers IsUpdatedAsset from files.txt.
    void RunUpdate() {
        App::Instance().AddManager<UpdateManager>("UpdateManager");
        auto* update = App::updateManager();
        bool done = false;
        update->SetCompleteAction([&] { done = true; });
        update->StartUpdate([](float, const std::string&, int) {});
        for (int i = 0; i < 2000 && !done; ++i) {
            engine().step();
            if (WebRequest::ActiveCount() > 0) WebRequest::WaitForActivity(5);
        }
        ASSERT_TRUE(done) << "the update pipeline did not complete";
    }

    ResourceManager* rm() {
        if (!App::resourceManager()) App::Instance().AddManager<ResourceManager>("ResourceManager");
        return App::resourceManager();
    }
    // Init("StreamingAssets") and frames until initOK ran.
    bool InitResources() {
        bool ready = false;
        rm()->Init(AssetBundleManifest::kPackageName, [&] { ready = true; });
        return engine().runUntil([&] { return ready; }, 60) && ready;
    }
    int Count(const std::string& abName) {
        auto it = rm()->LoadedAssetBundles().find(abName);
        return it == rm()->LoadedAssetBundles().end() ? INT32_MIN : it->second.m_ReferencedCount;
    }
    bool Held(const std::string& abName) { return rm()->LoadedAssetBundles().count(abName) != 0; }
    int AssetCount(const std::string& key) {
        auto it = rm()->LoadedAssets().find(key);
        return it == rm()->LoadedAssets().end() ? INT32_MIN : it->second.m_ReferencedCount;
    }
    // Names of the packages the engine holds, in load order.
    std::vector<std::string> EngineLoaded() {
        std::vector<std::string> names;
        for (auto& b : AssetBundleService::Current().GetAllLoadedAssetBundles()) names.push_back(b->name());
        return names;
    }
    std::vector<std::string> Errors() { return log().messages(LogType::Error); }
    bool ErrorContains(const std::string& text) {
        for (auto& e : Errors())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    TempDir m_Dir{"bv-resources"};
    std::string m_AppPath;
    std::string m_DataRoot;
};

}  // namespace bv::fw::test
