/*
 * Implements four SDK interfaces on top of a sink that each class borrows by reference, so the
 * sink must outlive them. Calls flow from the game through the overrides into the sink, while the
 * extra non-virtual methods let the host look at what was set or play the service's part.
 * LocalAppsFlyer is the one class with a lock, because its callbacks cross from the delivering
 * thread to the main thread; the state of the others is unguarded.
 */
#pragma once
// The four analytics services on this machine: every call becomes a JSON line of the service's
// record (JsonLinesSink), so what a game sent can be read back and, with a collector, uploaded.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/AnalyticsSdks.h"
#include "engine/platform/JsonLinesSink.h"

namespace bv {

class LocalThinkingAnalytics : public ThinkingAnalyticsSdk {
public:
    explicit LocalThinkingAnalytics(JsonLinesSink& sink) : m_Sink(sink) {}
    void enableAutoTrack(int mask, const std::string& appId) override;
    void track(const std::string& event, const std::string& appId) override;
    void track(const std::string& event, const nlohmann::ordered_json& properties, const std::string& appId) override;
    void userSet(const nlohmann::ordered_json& properties, const std::string& appId) override;
    void login(const std::string& accountId, const std::string& appId) override;
    void logout(const std::string& appId) override;
    void flush(const std::string& appId) override;
    // Number of flush calls on this object, since a flush leaves no line in the record to count.
    int flushCount() const { return m_Flushes; }

private:
    JsonLinesSink& m_Sink;
    int m_Flushes = 0;
};

// Besides recording, it models the callback side: deliver queues data, startSDK opens the gate,
// and posted tasks hand the data to the receiver.
class LocalAppsFlyer : public AppsFlyerSdk {
public:
    explicit LocalAppsFlyer(JsonLinesSink& sink) : m_Sink(sink) {}
    void initSDK(const std::string& devKey, const std::string& appId, AppsFlyerReceiver* receiver) override;
    void setAppInviteOneLinkID(const std::string& id) override;
    void setIsDebug(bool debug) override;
    void startSDK() override;
    void setCustomerUserId(const std::string& id) override;
    void sendEvent(const std::string& event, const TextPairs& values) override;
    void log(const std::string& method, const std::string& text) override;

    // What the attribution service tells the app: held until the SDK has started with a receiver,
    // then delivered on the main thread.
    void deliverAppOpenAttribution(const std::string& attributionJson);
    // May be called before initSDK or startSDK; the string is passed on unparsed.
    void deliverConversionData(const std::string& conversionJson);
    // The receiver is going away: nothing more is delivered to it.
    void detach(AppsFlyerReceiver* receiver);
    bool isStarted() const;
    bool isDebug() const;

private:
    // Chooses the receiver method when a queued entry is delivered: AppOpen goes to
    // onAppOpenAttribution, Conversion to onConversionDataSuccess.
    enum class Kind { AppOpen, Conversion };
    void deliver(Kind kind, std::string data);
    // Call with m_Mutex held; it reads the start flag and receiver and empties the queue.
    void flushPendingLocked();

    JsonLinesSink& m_Sink;
    // Guards the members below it. Mutable so that the const getters can lock it.
    mutable std::mutex m_Mutex;
    // Not owned. Null before initSDK and after detach, and then deliveries stay queued.
    AppsFlyerReceiver* m_Receiver = nullptr;
    // Set by startSDK and not cleared again, so one start serves later receivers too.
    bool m_Started = false;
    bool m_Debug = false;
    // Data in arrival order that has not yet been posted to the main thread.
    std::vector<std::pair<Kind, std::string>> m_Pending;
};

class LocalFirebaseAnalytics : public FirebaseAnalyticsSdk {
public:
    explicit LocalFirebaseAnalytics(JsonLinesSink& sink) : m_Sink(sink) {}
    void checkAndFixDependencies(std::function<void(std::string status)> done) override;
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::string& parameter, int64_t value) override;
    void logEvent(const std::string& name, const std::string& parameter, const std::string& value) override;
    void logEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) override;
    void setUserId(const std::string& id) override;
    void setUserProperty(const std::string& name, const std::string& value) override;
    // Sets the text handed to later checkAndFixDependencies callers; it takes no lock, so set it
    // before other threads use the object.
    void setDependencyStatus(std::string status) { m_Status = std::move(status); }

private:
    JsonLinesSink& m_Sink;
    std::string m_Status = "Available";
};

class LocalFlurry : public FlurrySdk {
public:
    explicit LocalFlurry(JsonLinesSink& sink) : m_Sink(sink) {}
    void build(const FlurryOptions& options, const std::string& apiKey) override;
    std::string agentVersion() const override { return "14.4.0-local"; }
    std::string releaseVersion() const override { return "14.4.0"; }
    void setReportLocation(bool on) override;
    void setVersionName(const std::string& version) override;
    void setUserId(const std::string& id) override;
    void logEvent(const std::string& event) override;
    void logEvent(const std::string& event, const TextPairs& values) override;
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setMessagingListener(std::shared_ptr<FlurryMessagingSdkListener> listener) override;
    // Shares ownership with the caller, who can use it to send messages to the listener; null
    // until one is set.
    std::shared_ptr<FlurryMessagingSdkListener> messagingListener() const { return m_Listener; }

private:
    JsonLinesSink& m_Sink;
    std::shared_ptr<FlurryMessagingSdkListener> m_Listener;
};

}  // namespace bv
