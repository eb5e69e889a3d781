#pragma once
// The vendor services of a desktop or test run, built under "<data root>/LocalServices" and
// configured by the build settings' "LocalServices" object:
//   identity: {anonymous|signIn|link|unlink|token: "succeed"|"cancel"|"fail",
//              accounts: [{uid, provider, id, email, name, photo}]}  accounts that exist elsewhere
//   google / facebook: {outcome, account: {id, email, name, photo}}
//   share: {result: "Shared"|"NotShared"|"Unknown", target}
//   analytics: {collector: URL, batch: N, firebaseStatus: "Available"|...}
//   attribution: {conversion: JSON text, appOpen: JSON text}  delivered once the SDK starts
// Bad values are logged and ignored.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/JsonLinesSink.h"
#include "engine/platform/LocalAnalyticsSdks.h"
#include "engine/platform/LocalIdentityService.h"
#include "engine/platform/LocalProviderSdks.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/SqliteDb.h"

namespace bv {

class LocalShareSheet : public ShareSheet {
public:
    explicit LocalShareSheet(const std::string& recordPath) : m_Record(recordPath) {}
    ~LocalShareSheet() override { m_Thread.drain(); }
    void share(const std::string& text, const std::string& title, const std::string& subject,
               std::function<void(ShareResult, std::string target)> done) override;
    void setResult(ShareResult result, std::string target);
    JsonLinesSink& record() { return m_Record; }
    void drain() { m_Thread.drain(); }

private:
    std::mutex m_Mutex;
    ShareResult m_Result = ShareResult::Shared;
    std::string m_Target = "local.share";
    JsonLinesSink m_Record;
    SdkThread m_Thread{"share sheet"};
};

// The app's own Java class "com.tarq.util.CacheData" on a desktop: a key/value table in SQLite.
class LocalCacheData {
public:
    static constexpr const char* JAVA_CLASS = "com.tarq.util.CacheData";
    explicit LocalCacheData(const std::string& path);
    ~LocalCacheData();
    // Makes the next calls throw (a device whose Java side fails).
    void setFailing(bool failing) { m_Failing = failing; }
    bool storeWasRebuilt() const { return m_Db.wasRebuilt(); }

private:
    SqliteDb m_Db;
    std::atomic<bool> m_Failing{false};
};

class LocalServices {
public:
    static constexpr const char* DIR_NAME = "LocalServices";

    // Replaces the current backends by new ones under dataRoot.
    static LocalServices& Configure(const std::string& dataRoot, const nlohmann::json& config);
    // The current backends; made under the application's data root with no settings on first use.
    static LocalServices& Ensure();
    static LocalServices* Current();
    // Drops every backend (a new test); waits for their threads first.
    static void Reset();

    LocalIdentityService& identity() { return *m_Identity; }
    LocalGoogleSignIn& google() { return *m_Google; }
    LocalFacebookSdk& facebook() { return *m_Facebook; }
    LocalThinkingAnalytics& thinking() { return *m_Thinking; }
    LocalAppsFlyer& appsFlyer() { return *m_AppsFlyer; }
    LocalFirebaseAnalytics& firebase() { return *m_Firebase; }
    LocalFlurry& flurry() { return *m_Flurry; }
    LocalShareSheet& share() { return *m_Share; }
    LocalCacheData& cacheData() { return *m_CacheData; }
    JsonLinesSink& sink(const std::string& service);

    // Main thread, once per frame: uploads to the collector.
    void pump();
    void flush();
    // Waits for every backend thread to deliver what it was asked.
    void drain();
    const std::string& root() const { return m_Root; }

    ~LocalServices();

private:
    LocalServices(std::string root, const nlohmann::json& config);
    void applyConfig(const nlohmann::json& config);

    std::string m_Root;
    std::unique_ptr<JsonLinesSink> m_ThinkingSink, m_AppsFlyerSink, m_FirebaseSink, m_FlurrySink;
    std::unique_ptr<LocalIdentityService> m_Identity;
    std::unique_ptr<LocalGoogleSignIn> m_Google;
    std::unique_ptr<LocalFacebookSdk> m_Facebook;
    std::unique_ptr<LocalThinkingAnalytics> m_Thinking;
    std::unique_ptr<LocalAppsFlyer> m_AppsFlyer;
    std::unique_ptr<LocalFirebaseAnalytics> m_Firebase;
    std::unique_ptr<LocalFlurry> m_Flurry;
    std::unique_ptr<LocalShareSheet> m_Share;
    std::unique_ptr<LocalCacheData> m_CacheData;
};

}  // namespace bv
