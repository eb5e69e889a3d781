#pragma once
// The four analytics services as the analytics manager calls them. Values the services keep typed
// travel as JSON values; the text-only services take text maps in the order given.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace bv {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

class ThinkingAnalyticsSdk {
public:
    virtual ~ThinkingAnalyticsSdk() = default;
    virtual void enableAutoTrack(int mask, const std::string& appId) = 0;
    virtual void track(const std::string& event, const std::string& appId) = 0;
    virtual void track(const std::string& event, const nlohmann::ordered_json& properties, const std::string& appId) = 0;
    virtual void userSet(const nlohmann::ordered_json& properties, const std::string& appId) = 0;
    virtual void login(const std::string& accountId, const std::string& appId) = 0;
    virtual void logout(const std::string& appId) = 0;
    virtual void flush(const std::string& appId) = 0;
};

// Receives the attribution callbacks; they arrive on the main thread.
class AppsFlyerReceiver {
public:
    virtual ~AppsFlyerReceiver() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class AppsFlyerSdk {
public:
    virtual ~AppsFlyerSdk() = default;
    virtual void initSDK(const std::string& devKey, const std::string& appId, AppsFlyerReceiver* receiver) = 0;
    virtual void setAppInviteOneLinkID(const std::string& id) = 0;
    virtual void setIsDebug(bool debug) = 0;
    virtual void startSDK() = 0;
    virtual void setCustomerUserId(const std::string& id) = 0;
    virtual void sendEvent(const std::string& event, const TextPairs& values) = 0;
    virtual void log(const std::string& method, const std::string& text) = 0;
    // The callbacks' data text (a JSON object) as a map; an empty object when it does not parse.
    static nlohmann::ordered_json CallbackStringToDictionary(const std::string& text);
};

struct FirebaseParameter {
    std::string name;
    nlohmann::json value;  // integer or text
};

class FirebaseAnalyticsSdk {
public:
    virtual ~FirebaseAnalyticsSdk() = default;
    // The status text ("Available" when usable) arrives on the main thread.
    virtual void checkAndFixDependencies(std::function<void(std::string status)> done) = 0;
    virtual void logEvent(const std::string& name) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameter, int64_t value) = 0;
    virtual void logEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
    virtual void logEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
};

struct FlurryOptions {
    bool crashReporting = false;
    bool logging = false;
    int logLevel = 0;
    bool messaging = false;
};

class FlurryMessagingSdkListener {
public:
    virtual ~FlurryMessagingSdkListener() = default;
    virtual bool OnNotificationReceived(const std::string& title) = 0;
    virtual bool OnNotificationClicked(const std::string& title) = 0;
    virtual void OnNotificationCancelled(const std::string& title) = 0;
    virtual void OnTokenRefresh(const std::string& token) = 0;
    virtual void OnNonFlurryNotificationReceived(const std::string& title) = 0;
};

class FlurrySdk {
public:
    virtual ~FlurrySdk() = default;
    virtual void build(const FlurryOptions& options, const std::string& apiKey) = 0;
    virtual std::string agentVersion() const = 0;
    virtual std::string releaseVersion() const = 0;
    virtual void setReportLocation(bool on) = 0;
    virtual void setVersionName(const std::string& version) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void logEvent(const std::string& event) = 0;
    virtual void logEvent(const std::string& event, const TextPairs& values) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void setMessagingListener(std::shared_ptr<FlurryMessagingSdkListener> listener) = 0;
};

// The process-wide services (the local backends under the data root unless others were installed).
struct AnalyticsSdks {
    static ThinkingAnalyticsSdk& Thinking();
    static AppsFlyerSdk& AppsFlyer();
    static FirebaseAnalyticsSdk& Firebase();
    static FlurrySdk& Flurry();
};

}  // namespace bv
