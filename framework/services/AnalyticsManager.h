#pragma once
// Starts the analytics, attribution and crash-report services and fans every tracking call out to
// the four of them; receives attribution callbacks and hands their data to the social manager.
// Under AuthType Test tracking only writes log lines (AppsFlyer and Flurry still start).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/AnalyticsSdks.h"
#include "engine/task/Task.h"
#include "framework/core/Manager.h"
#include "framework/scripting/LuaCallback.h"

namespace bv::fw {

class FlurryMessagingListener;

class AnalyticsManager : public Manager, public AppsFlyerReceiver {
public:
    // A parameter value as the typed service keeps it: integer, bool, number, text or text list.
    using Value = nlohmann::ordered_json;
    using Params = std::vector<std::pair<std::string, Value>>;

    static inline const std::string DEEP_LINK_KEY = "link";
    static std::string FLURRY_API_KEY();  // the build setting "FlurryApiKey"

    AnalyticsManager() : Manager(kUpdate) {}
    ~AnalyticsManager() override;
    std::string_view typeName() const override { return "AnalyticsManager"; }
    void Awake() override;
    void Update() override;
    void OnManagerDestroy() override;

    void SetLogin(const std::string& userId);
    void SetLogout();
    void SetUserInfo(const std::string& key, const Value& value);
    void UpdateUserAuthProviders();
    void ClearUserAuthProviders();
    void Uninitialize();
    bool isUninitialized() const { return m_Uninitialized; }

    void Track(const std::string& eventName);
    // The integer forms: Firebase gets integer parameters.
    void TrackInts(const std::string& eventName, const std::vector<std::pair<std::string, int64_t>>& params);
    // Track1..Track10, TrackWithStringParam and the sign-in reports: Firebase gets text parameters.
    void TrackParams(const std::string& eventName, const Params& params);
    void TrackOnce(const std::string& eventName);
    void TrackBegin(const std::string& eventName);
    // Throws std::invalid_argument for a key already collected (the collected pairs stay as they were).
    void AddTrackEventParam(const std::string& key, const Value& value);
    void TrackEnd(const std::string& eventName);

    void SetOnDeepLinkCallback(LuaCallback callback);
    void ReleaseOnDeepLinkCallback();

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
    void onInviteLinkGenerated(const std::string& link);
    void onInviteLinkGeneratedFailure(const std::string& error);
    void onOpenStoreLinkGenerated(const std::string& link);

    bool enabled() const { return _enable; }
    const std::optional<std::string>& userId() const { return _userId; }
    const std::optional<std::string>& currentEvent() const { return _currentEvt; }
    const Params& collectedParams() const { return _paramDict; }
    // The text a text-only service receives for a value.
    static std::string TextOf(const Value& value);

private:
    Task StartServices();
    void UpdateAppOpenAttribution(const nlohmann::ordered_json& attrs);
    void SendToAll(const std::string& eventName, const Params& params, bool integerEvent);

    bool _enable = false;
    bool _enableGlobal = false;
    Params _paramDict;
    std::optional<std::string> _currentEvt;
    LuaCallback _onDeepLinkCallback;
    bool m_HasDeepLinkCallback = false;
    std::optional<std::string> _userId;
    bool m_Uninitialized = false;
    int m_FramesSinceFlush = 0;
};

}  // namespace bv::fw
