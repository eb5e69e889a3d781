/*
 * Starts the services on the frame after Awake, then sends each event in the form a service takes:
 * typed JSON for Thinking, text pairs for AppsFlyer and Flurry, integers or text for Firebase.
 * SendToAll does not look at _enable, so its callers test it first and only log when it is off.
 * TrackBegin, AddTrackEventParam and TrackEnd build one event at a time in _currentEvt and
 * _paramDict. Attribution data arrives through the on... callbacks and may then fire the script's
 * deep link callback. Where local services exist, Update pumps them and flushes them at intervals.
 */
#include "framework/services/AnalyticsManager.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/LocalServices.h"
#include "engine/platform/MainThreadDispatcher.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/core/App.h"
#include "framework/services/ServiceBackends.h"
#include "framework/core/AppConst.h"
#include "framework/core/BuildSettings.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"
#include "framework/services/AuthManager.h"
#include "framework/services/FacebookHelper.h"
#include "framework/services/FlurryMessagingListener.h"
#include "framework/services/SocialManager.h"

namespace bv::fw {

AnalyticsManager* App::analyticsManager() { return Instance().GetManager<AnalyticsManager>("AnalyticsManager"); }
namespace {

constexpr int kAutoTrackAll = 1 | 2 | 16 | 32;  // app start, app end, crash, install
// Counted in Update calls, so the interval follows the frame rate: about half a second at 60
// frames a second.
constexpr int kFlushEveryFrames = 30;

// Keeps the order and number of the parameters, which SendToAll relies on when it matches text[i]
// with params[i].
TextPairs TextMap(const AnalyticsManager::Params& params) {
    TextPairs out;
    for (auto& [k, v] : params) out.emplace_back(k, AnalyticsManager::TextOf(v));
    return out;
}

// Starting from object() makes an empty list come out as {} and not null. A key that occurs twice
// keeps its first position and takes the last value.
nlohmann::ordered_json TypedMap(const AnalyticsManager::Params& params) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : params) j[k] = v;
    return j;
}

std::string DisabledLine(const std::string& eventName, const AnalyticsManager::Params& params) {
    std::string line = "Track: " + eventName;
    for (auto& [k, v] : params) line += ", " + k + "=" + AnalyticsManager::TextOf(v);
    return line;
}

}  // namespace

std::string AnalyticsManager::FLURRY_API_KEY() { return BuildSettings::Current().getString("FlurryApiKey"); }

// Strings are returned as they are because dump would put quotes round them. Lists are joined with
// commas and no brackets, and nested lists flatten through the recursion: [1, [2, true]] becomes
// "1,2,true".
std::string AnalyticsManager::TextOf(const Value& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_null()) return "";
    if (value.is_array()) {
        std::string text;
        for (size_t i = 0; i < value.size(); ++i) text += (i ? "," : "") + TextOf(value[i]);
        return text;
    }
    return value.dump();
}

AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::Awake() {
    ServiceBackends::Ensure();
    // Set before the task starts, since StartServices reads both: _enableGlobal decides on
    // Firebase and Facebook, _enable on Thinking and on the tracking calls.
    _enableGlobal = _enable = AppConst::AuthType != AppConst::AuthTypeEnum::Test;
    MainThreadDispatcher::Attach();
    StartTask(this, StartServices());
}

Task AnalyticsManager::StartServices() {
    co_await NextFrame{};
    Log::Info("***Analytics Init***");
    if (_enableGlobal) {
        // The status may arrive after this manager is gone, so the callback holds a Handle, whose
        // get() then gives null, and returns without logging.
        Handle<Object> self(this);
        AnalyticsSdks::Firebase().checkAndFixDependencies([self](std::string status) {
            if (!self.get()) return;
            if (status == "Available") Log::Info("***Firebase Init***");
            else Debugger::LogError("Could not resolve all Firebase dependencies: " + status);
        });
        FacebookHelper::Init();
    }
    if (_enable) {
        Log::Info("***TKA Init***");
        AnalyticsSdks::Thinking().enableAutoTrack(kAutoTrackAll, AppConst::AppId);
    }
    AppsFlyerSdk& af = AnalyticsSdks::AppsFlyer();
    // Passing this makes the manager the receiver of attribution callbacks. The invite id and
    // debug flag follow before startSDK, so they are in place when the service starts.
    af.initSDK(AppConst::AppsFlyerDevKey, AppConst::AppsFlyerAppID, this);
    af.setAppInviteOneLinkID(AppConst::AppsFlyerInviteOneLinkID);
    af.setIsDebug(AppConst::AuthType == AppConst::AuthTypeEnum::Test);
    af.startSDK();
    Log::Info("***AppsFlyer Init***");
    FlurrySdk& flurry = AnalyticsSdks::Flurry();
    flurry.build({true, true, 2, false}, FLURRY_API_KEY());
    Log::Info("***Flurry Init***");
    Log::Info("Flurry AgentVersion: " + flurry.agentVersion());
    Log::Info("Flurry ReleaseVersion: " + flurry.releaseVersion());
    flurry.setReportLocation(true);
    // Version 1.4.0 with bundle version 37 is reported as "1.4.0_37".
    flurry.setVersionName(AppConst::Version + "_" + std::to_string(AppConst::CurrentBundleVersion()));
    flurry.setMessagingListener(std::make_shared<FlurryMessagingListener>());
    // Signalled after all the start calls above have been made, though the Firebase dependency
    // check may still be waiting for its answer.
    OnManagerReady();
}

void AnalyticsManager::Update() {
    if (LocalServices* local = LocalServices::Current()) {
        local->pump();
        if (++m_FramesSinceFlush >= kFlushEveryFrames) {
            m_FramesSinceFlush = 0;
            local->flush();
        }
    }
}

void AnalyticsManager::OnManagerDestroy() {
    ReleaseOnDeepLinkCallback();
    if (LocalServices* local = LocalServices::Current()) {
        // Withdraws the receiver given to initSDK before this object goes away; the flush then
        // writes out what is still held.
        local->appsFlyer().detach(this);
        local->flush();
    }
}

void AnalyticsManager::SetLogin(const std::string& userId) {
    // Runs before the first login too, so with tracking on each Login event is preceded by a
    // Logout event.
    SetLogout();
    if (!_enable) {
        Log::Info("Track: Set Login");
        return;
    }
    _userId = userId;
    AnalyticsSdks::Thinking().login(userId, AppConst::AppId);
    AppsFlyerSdk& af = AnalyticsSdks::AppsFlyer();
    // In each service the user id is set before the Login event is sent, so that the event belongs
    // to the new user.
    af.setCustomerUserId(userId);
    af.sendEvent("Login", {});
    FirebaseAnalyticsSdk& firebase = AnalyticsSdks::Firebase();
    firebase.setUserId(userId);
    firebase.logEvent("Login");
    FlurrySdk& flurry = AnalyticsSdks::Flurry();
    flurry.setUserId(userId);
    flurry.logEvent("Login");
    if (AuthManager* auth = App::authManager()) {
        if (auto authId = auth->GetUserId(); authId && !authId->empty()) SetUserInfo("AUTH_ID", *authId);
    }
}

void AnalyticsManager::SetLogout() {
    if (!_enable) {
        Log::Info("Track: Set Logout");
        return;
    }
    ThinkingAnalyticsSdk& ta = AnalyticsSdks::Thinking();
    // Flushed before logout, so that events still queued go out before the account changes.
    ta.flush(AppConst::AppId);
    ta.logout(AppConst::AppId);
    AnalyticsSdks::AppsFlyer().sendEvent("Logout", {});
    AnalyticsSdks::Firebase().logEvent("Logout");
    AnalyticsSdks::Flurry().logEvent("Logout");
}

void AnalyticsManager::SetUserInfo(const std::string& key, const Value& value) {
    if (!_enable) {
        Log::Info("Track: Set user info " + key + "=" + TextOf(value));
        return;
    }
    // Only Thinking keeps the value's type; the other two get text, so true reaches them as
    // "true".
    AnalyticsSdks::Thinking().userSet({{key, value}}, AppConst::AppId);
    AnalyticsSdks::Firebase().setUserProperty(key, TextOf(value));
    AnalyticsSdks::Flurry().setUserProperty(key, TextOf(value));
}

void AnalyticsManager::UpdateUserAuthProviders() {
    if (!_enable) return;
    // Created as an array so that having no auth manager or no providers sends an empty list
    // instead of null. Providers a and b reach the text services as "a,b".
    Value list = Value::array();
    if (AuthManager* auth = App::authManager())
        for (auto& id : auth->GetProviderIdList()) list.push_back(id);
    SetUserInfo("ACCOUNTS", list);
}

void AnalyticsManager::ClearUserAuthProviders() {
    if (!_enable) return;
    SetUserInfo("ACCOUNTS", Value::array());
}

// Sends what is queued and sets a flag that callers can read through isUninitialized; it stops no
// service.
void AnalyticsManager::Uninitialize() {
    AnalyticsSdks::Thinking().flush(AppConst::AppId);
    if (LocalServices* local = LocalServices::Current()) local->flush();
    m_Uninitialized = true;
}

void AnalyticsManager::Track(const std::string& eventName) {
    if (!_enable) {
        Log::Info("Track: " + eventName);
        return;
    }
    AnalyticsSdks::Thinking().track(eventName, AppConst::AppId);
    AnalyticsSdks::AppsFlyer().sendEvent(eventName, {});
    AnalyticsSdks::Firebase().logEvent(eventName);
    AnalyticsSdks::Flurry().logEvent(eventName);
}

void AnalyticsManager::SendToAll(const std::string& eventName, const Params& params, bool integerEvent) {
    AnalyticsSdks::Thinking().track(eventName, TypedMap(params), AppConst::AppId);
    TextPairs text = TextMap(params);
    AnalyticsSdks::AppsFlyer().sendEvent(eventName, text);
    AnalyticsSdks::Flurry().logEvent(eventName, text);
    FirebaseAnalyticsSdk& firebase = AnalyticsSdks::Firebase();
    // A single parameter uses the direct Firebase overloads: level 5 goes out as the integer 5
    // from TrackInts and as the text "5" from TrackParams. get<int64_t> throws on text, so
    // integerEvent may be true only when the values are numbers, as TrackInts guarantees.
    if (params.size() == 1 && integerEvent) {
        firebase.logEvent(eventName, params[0].first, params[0].second.get<int64_t>());
    } else if (params.size() == 1) {
        firebase.logEvent(eventName, params[0].first, text[0].second);
    } else {
        // Reached with two or more parameters and also with none, as when TrackEnd closes an event
        // that collected nothing; the list is then empty.
        std::vector<FirebaseParameter> list;
        for (size_t i = 0; i < params.size(); ++i)
            list.push_back({params[i].first, integerEvent ? params[i].second : Value(text[i].second)});
        firebase.logEvent(eventName, list);
    }
}

void AnalyticsManager::TrackInts(const std::string& eventName, const std::vector<std::pair<std::string, int64_t>>& ints) {
    // Built before the _enable test because the log line for disabled tracking needs the pairs
    // too.
    Params params;
    for (auto& [k, v] : ints) params.emplace_back(k, v);
    if (!_enable) {
        Log::Info(DisabledLine(eventName, params));
        return;
    }
    SendToAll(eventName, params, true);
}

void AnalyticsManager::TrackParams(const std::string& eventName, const Params& params) {
    if (!_enable) {
        Log::Info(DisabledLine(eventName, params));
        return;
    }
    if (params.empty()) {
        Track(eventName);
        return;
    }
    SendToAll(eventName, params, false);
}

void AnalyticsManager::TrackOnce(const std::string& eventName) {
    if (!_enable) {
        Log::Info("Track: " + eventName);
        return;
    }
    // The key holds user and event, so "once" means once per user in this device's preferences.
    // User 42 and event Tutorial give "TA_42_Tutorial"; before any login it is "TA__Tutorial".
    std::string key = "TA_" + _userId.value_or("") + "_" + eventName;
    if (PlayerPrefs::HasKey(key)) return;
    Track(eventName);
    // Marked after Track, so an exception there leaves the event free to be sent later.
    PlayerPrefs::SetInt(key, 1);
}

// An event still open is dropped here with its parameters, without being sent.
void AnalyticsManager::TrackBegin(const std::string& eventName) {
    _currentEvt = eventName;
    _paramDict.clear();
    if (!_enable) Log::Info("TrackBegin: " + eventName);
}

void AnalyticsManager::AddTrackEventParam(const std::string& key, const Value& value) {
    // Scanning before the append keeps the keys unique, so the typed and text forms of the event
    // carry the same pairs.
    for (auto& [k, v] : _paramDict)
        if (k == key) throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
    _paramDict.emplace_back(key, value);
}

void AnalyticsManager::TrackEnd(const std::string& eventName) {
    if (_enable) {
        if (!_currentEvt || *_currentEvt != eventName) return;  // another event is open: keep it
        SendToAll(eventName, _paramDict, false);
    } else {
        // With tracking off the name is not compared: the collected pairs are logged and then
        // cleared.
        Log::Info("TrackEnd: " + eventName + ", " + TypedMap(_paramDict).dump());
    }
    _currentEvt.reset();
    _paramDict.clear();
}

// The previous callback is released first, so passing an invalid one simply clears it.
void AnalyticsManager::SetOnDeepLinkCallback(LuaCallback callback) {
    ReleaseOnDeepLinkCallback();
    if (callback.IsValid()) {
        _onDeepLinkCallback = std::move(callback);
        m_HasDeepLinkCallback = true;
    }
}

void AnalyticsManager::ReleaseOnDeepLinkCallback() {
    _onDeepLinkCallback.Release();
    m_HasDeepLinkCallback = false;
}

// The full attribute set goes to the social manager first, then each query parameter of the link
// is set on top. A link ending in ?code=A1&ref=7 adds code=A1 and ref=7; a missing or non-text
// link adds nothing.
void AnalyticsManager::UpdateAppOpenAttribution(const nlohmann::ordered_json& attrs) {
    SocialManager* social = App::socialManager();
    if (!social) return;
    social->UpdateAppOpenAttribution(attrs);
    auto link = attrs.find(DEEP_LINK_KEY);
    if (link == attrs.end() || !link->is_string()) return;
    for (auto& [name, value] : Util::GetUrlQueryParams(link->get<std::string>())) social->SetAppOpenAttribution(name, value);
}

void AnalyticsManager::onConversionDataSuccess(const std::string& conversionData) {
    AnalyticsSdks::AppsFlyer().log("onConversionDataSuccess", conversionData);
    UpdateAppOpenAttribution(AppsFlyerSdk::CallbackStringToDictionary(conversionData));
}

void AnalyticsManager::onConversionDataFail(const std::string& error) { AnalyticsSdks::AppsFlyer().log("onConversionDataFail", error); }

void AnalyticsManager::onAppOpenAttribution(const std::string& attributionData) {
    AnalyticsSdks::AppsFlyer().log("onAppOpenAttribution", attributionData);
    UpdateAppOpenAttribution(AppsFlyerSdk::CallbackStringToDictionary(attributionData));
    // Called after the social manager has been updated, so the script can already read the new
    // data there. Conversion data does not trigger it.
    if (m_HasDeepLinkCallback) _onDeepLinkCallback.Call();
}

void AnalyticsManager::onAppOpenAttributionFailure(const std::string& error) {
    AnalyticsSdks::AppsFlyer().log("onAppOpenAttributionFailure", error);
}
void AnalyticsManager::onInviteLinkGenerated(const std::string& link) { AnalyticsSdks::AppsFlyer().log("onInviteLinkGenerated", link); }
void AnalyticsManager::onInviteLinkGeneratedFailure(const std::string& error) {
    AnalyticsSdks::AppsFlyer().log("onInviteLinkGeneratedFailure", error);
}
void AnalyticsManager::onOpenStoreLinkGenerated(const std::string& link) { AnalyticsSdks::AppsFlyer().log("onOpenStoreLinkGenerated", link); }

}  // namespace bv::fw
